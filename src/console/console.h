#pragma once
// The console services the program uses: an 80x25 colour text screen with a
// cursor, a PC keyboard read by scan code, and a clock. The screen lives in one
// ScreenModel; a Display shows it, a Keyboard supplies keys, a Clock the time.

#include <optional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/display.h"
#include "console/host_text.h"
#include "console/keyboard.h"
#include "console/screen_model.h"

namespace quarvo {

class Console {
 public:
  // What readKey returns once the input has ended for good.
  static constexpr int kEndOfInput = -1;

  Console(Display& display, Keyboard& keyboard, Clock& clock);

  // Blanks the screen in the current colours; cursor to row 1, column 1.
  void clearScreen();
  void setColor(int fg);
  void setColor(int fg, int bg);
  // 1-based; an omitted coordinate stays as it is.
  void locate(std::optional<int> row, std::optional<int> col);
  // Writes host text at the cursor in the current colours: the program's
  // messages and the names in them, a character a cell (host_text.h).
  void print(std::string_view text);
  // Writes CP437 text (a header's bytes, a drawing's blocks and lines), a
  // byte a cell.
  void print(Cp437Text text);
  // The same, then column 1 of the next row.
  void printLine(std::string_view text = {});
  void printLine(Cp437Text text);
  // " 12 ", "-3 ", " .5 ", " 1.5 ": sign position, digits, one trailing blank.
  void printNumber(double n);
  void printNumberLine(double n);

  // Waits for a key and returns its scan code, or kEndOfInput when the input
  // has ended. What was written is shown before the wait.
  int readKey();
  // Before a key wait of a full-screen dialog (the editor): a display that
  // cannot change what it has shown writes the whole screen again.
  void presentWholeScreen();
  // Waits up to `seconds` for a key: "" when none came, the key's character,
  // or character 0 followed by the scan code for a key without a character.
  std::string waitKey(double seconds);
  // True once the keyboard's input has ended for good.
  bool inputEnded() const { return keyboard_.ended(); }

  // Seconds since midnight, with fractions.
  double timerSeconds() { return clock_.secondsSinceMidnight(); }
  // The local date and time, to the second.
  LocalTime localTime() { return clock_.localTime(); }

  // The end of the program: the display leaves the last screen in place.
  void finish();

  const ScreenModel& screen() const { return model_; }

 private:
  static std::string keyText(const Key& key);

  ScreenModel model_;
  Display& display_;
  Keyboard& keyboard_;
  Clock& clock_;
};

}  // namespace quarvo
