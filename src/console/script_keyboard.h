#pragma once
// Keys from a script: key presses and pauses on a VirtualClock. When the
// script runs out the input has ended, as a pipe does at its end.

#include <deque>
#include <string_view>
#include <variant>
#include <vector>

#include "console/keyboard.h"
#include "console/virtual_clock.h"

namespace quarvo {

struct Pause {
  double seconds;
};
using ScriptStep = std::variant<Key, Pause>;

class ScriptKeyboard final : public Keyboard {
 public:
  explicit ScriptKeyboard(VirtualClock& clock) : clock_(clock) {}

  void press(Key key) { steps_.push_back(key); }
  // Each character as the key that types it ('y', 'n', '3', '\r', '\x1b', ...).
  void type(std::string_view characters);
  // Time passes before the next key arrives.
  void pause(double seconds) { steps_.push_back(Pause{seconds}); }

  std::optional<Key> next(double timeoutSeconds) override;
  bool ended() const override { return steps_.empty(); }

  // Keys left unread.
  std::size_t pending() const { return steps_.size(); }

 private:
  VirtualClock& clock_;
  std::deque<ScriptStep> steps_;
};

}  // namespace quarvo
