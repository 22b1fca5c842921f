/*
 * Turns the terminal's bytes into key presses. next() asks the decoder for a finished key before
 * it waits, so keys that arrived together come out one per call without another read. readMore()
 * feeds the decoder and stamps lastByte_, from which next() measures how long an unfinished
 * sequence may still take.
 */
#include "console/tty_keyboard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quarvo {
namespace {

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

TtyKeyboard::TtyKeyboard(int fd, Wakeup wakeup) : fd_(fd), wakeup_(std::move(wakeup)) {}

std::optional<Key> TtyKeyboard::next(double timeoutSeconds) {
  const auto start = SteadyClock::now();
  while (true) {
    if (auto key = decoder_.next()) return key;
    const auto now = SteadyClock::now();
    double wait = 0;
    if (decoder_.holdsPrefix()) {
      wait = KeyDecoder::kEscapeSeconds - secondsBetween(lastByte_, now);
      // Once the input has ended no byte can complete the prefix, so it is taken at once instead
      // of waiting out its time.
      if (ended_ || wait <= 0) return decoder_.expire();
    } else if (ended_) {
      return std::nullopt;
    } else if (timeoutSeconds < 0) {
      wait = -1;
    } else {
      // Counted from the start of the call, so a wakeup or bytes that complete no key do not
      // restart the timeout.
      wait = std::max(0.0, timeoutSeconds - secondsBetween(start, now));
    }
    switch (waitForInput(fd_, wakeup_.fd, wait)) {
      case InputWait::kReady: readMore(); break;
      case InputWait::kWoken: if (wakeup_.handle) wakeup_.handle(); break;
      case InputWait::kTimedOut:
        if (!decoder_.holdsPrefix()) return std::nullopt;
        break;  // the prefix's time is up: the next pass takes it as it stands
    }
  }
}

void TtyKeyboard::readMore() {
  char bytes[256];
  while (true) {
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
      lastByte_ = SteadyClock::now();
      return;
    }
    if (got < 0 && errno == EINTR) continue;
    // Nothing to read after all: next() goes back to waiting, and the input does not count as
    // ended.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    ended_ = true;  // the terminal hung up
    return;
  }
}

}  // namespace quarvo
