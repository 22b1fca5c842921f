/*
 * Hands out buffered bytes one key at a time and turns to the descriptor only when the buffer is
 * used up. next() looks for a key before it checks ended_, then waits and reads. A wake-up runs
 * its handler and the wait resumes.
 */
#include "console/pipe_keyboard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace quarvo {
namespace {

constexpr std::size_t kReadSize = 4096;
using SteadyClock = std::chrono::steady_clock;

}  // namespace

PipeKeyboard::PipeKeyboard(int fd, Wakeup wakeup) : fd_(fd), wakeup_(std::move(wakeup)) {}

std::optional<Key> PipeKeyboard::next(double timeoutSeconds) {
  const auto start = SteadyClock::now();
  while (true) {
    if (auto key = takeByte()) return key;
    if (ended_) return std::nullopt;
    double left = -1;
    if (timeoutSeconds >= 0) {
      // Measured from the start of the call, so a wake-up does not restart the timeout: 0.3 s into
      // a 1 s request leaves 0.7 s.
      left = std::max(0.0, timeoutSeconds - std::chrono::duration<double>(SteadyClock::now() - start).count());
    }
    switch (waitForInput(fd_, wakeup_.fd, left)) {
      case InputWait::kReady: readMore(); break;
      case InputWait::kWoken: if (wakeup_.handle) wakeup_.handle(); break;
      case InputWait::kTimedOut: return std::nullopt;
    }
  }
}

std::optional<Key> PipeKeyboard::takeByte() {
  while (position_ < buffer_.size()) {
    const unsigned char byte = buffer_[position_++];
    // The flag outlives a read, so CR LF split between two reads is still one Enter; CR LF LF
    // gives two.
    const bool lineFeedOfPair = byte == '\n' && afterCarriageReturn_;
    afterCarriageReturn_ = byte == '\r';
    if (!lineFeedOfPair) return keyForCharacter(byte);
  }
  return std::nullopt;
}

void PipeKeyboard::readMore() {
  buffer_.resize(kReadSize);
  position_ = 0;
  while (true) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      buffer_.resize(static_cast<std::size_t>(got));
      return;
    }
    buffer_.clear();
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    ended_ = true;
    return;
  }
}

}  // namespace quarvo
