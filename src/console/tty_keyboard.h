#pragma once
// Keys from a terminal in raw mode: its bytes decoded into PC keys by a
// KeyDecoder, a lone ESC told from the start of a sequence by a short wait.

#include <chrono>

#include "console/input_wait.h"
#include "console/key_decoder.h"
#include "console/keyboard.h"

namespace quarvo {

class TtyKeyboard final : public Keyboard {
 public:
  // Reads fd, a terminal that TerminalRestore has put into raw mode.
  explicit TtyKeyboard(int fd, Wakeup wakeup = {});

  // The next key press. A key whose bytes have begun to arrive is waited for
  // up to KeyDecoder::kEscapeSeconds past its last byte, even beyond the
  // timeout. Returns nothing when no key came in time or the terminal is gone.
  std::optional<Key> next(double timeoutSeconds) override;
  bool ended() const override { return ended_ && decoder_.empty(); }

 private:
  using SteadyClock = std::chrono::steady_clock;
  void readMore();

  int fd_;
  Wakeup wakeup_;
  KeyDecoder decoder_;
  bool ended_ = false;
  SteadyClock::time_point lastByte_{};
};

}  // namespace quarvo
