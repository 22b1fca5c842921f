#pragma once
// Keys from an input that is not a terminal (a pipe, a file, /dev/null): one
// key per byte, as the PC key that types it (y, n, digits, CR or LF as Enter
// with CR LF counting once, ESC as Esc, blank, tab, letters). When the input
// ends, every later request for a key returns at once: a script never hangs.

#include <cstddef>
#include <vector>

#include "console/input_wait.h"
#include "console/keyboard.h"

namespace quarvo {

class PipeKeyboard final : public Keyboard {
 public:
  // Reads fd (not closed here).
  explicit PipeKeyboard(int fd, Wakeup wakeup = {});

  // The next byte's key. Returns nothing when no byte came in time, and at
  // once when the input has ended (end of file or a read error).
  std::optional<Key> next(double timeoutSeconds) override;
  bool ended() const override { return ended_ && position_ == buffer_.size(); }

 private:
  // Reads what is there into the buffer; at end or on an error the input ends.
  void readMore();
  std::optional<Key> takeByte();

  int fd_;
  Wakeup wakeup_;
  std::vector<unsigned char> buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
  bool afterCarriageReturn_ = false;
};

}  // namespace quarvo
