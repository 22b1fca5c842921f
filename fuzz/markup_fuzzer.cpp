// Markup texts of any content: never a crash, the cursor always on the screen.

#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "ui/markup.h"

using namespace quarvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VirtualClock clock;
  ScriptKeyboard keyboard(clock);
  NullDisplay display;
  Console console(display, keyboard, clock);
  showMarkup(console, std::string_view(reinterpret_cast<const char*>(data), size));
  const ScreenModel& screen = console.screen();
  if (screen.cursorRow() < 0 || screen.cursorRow() >= ScreenModel::kRows || screen.cursorCol() < 0 ||
      screen.cursorCol() >= ScreenModel::kCols) {
    std::abort();
  }
  return 0;
}
