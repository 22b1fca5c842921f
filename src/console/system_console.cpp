#include "console/system_console.h"

#include <unistd.h>

#include <cstdio>

#include "console/virtual_clock.h"

namespace quarvo {
namespace {

// Placeholder until the terminal and transcript displays land: the last
// screen as text at the end, keys as characters from stdin.
class EndOfRunDisplay final : public Display {
 public:
  void finish(const ScreenModel& model) override { std::fputs(model.text().c_str(), stdout); }
};

class StdinKeyboard final : public Keyboard {
 public:
  std::optional<Key> next(double) override {
    if (ended_) return std::nullopt;
    unsigned char c;
    if (::read(0, &c, 1) != 1) {
      ended_ = true;
      return std::nullopt;
    }
    return keyForCharacter(c);
  }
  bool ended() const override { return ended_; }

 private:
  bool ended_ = false;
};

class PlaceholderConsole final : public SystemConsole {
 public:
  Console& console() override { return console_; }

 private:
  EndOfRunDisplay display_;
  StdinKeyboard keyboard_;
  VirtualClock clock_;
  Console console_{display_, keyboard_, clock_};
};

}  // namespace

std::unique_ptr<SystemConsole> makeSystemConsole() { return std::make_unique<PlaceholderConsole>(); }

}  // namespace quarvo
