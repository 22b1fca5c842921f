/*
 * Passes text, colours and cursor moves to one ScreenModel and tells the display when cells have
 * changed. Both key waits present the model first, so what was written is visible before the
 * program blocks.
 */
#include "console/console.h"

#include "base/number_text.h"
#include "console/host_text.h"

namespace quarvo {

Console::Console(Display& display, Keyboard& keyboard, Clock& clock)
    : display_(display), keyboard_(keyboard), clock_(clock) {
  display_.attach(model_);
}

void Console::clearScreen() {
  model_.clear();
  display_.changed(model_);
}

void Console::setColor(int fg) { model_.setForeground(fg); }

void Console::setColor(int fg, int bg) { model_.setColors(fg, bg); }

void Console::locate(std::optional<int> row, std::optional<int> col) {
  // The model counts from 0, so row 1 becomes 0; an omitted value is replaced by the cursor's own.
  model_.moveCursor(row ? *row - 1 : model_.cursorRow(), col ? *col - 1 : model_.cursorCol());
}

void Console::print(std::string_view text) {
  writeHostText(model_, text);
  display_.changed(model_);
}

void Console::print(Cp437Text text) {
  writeCp437Text(model_, text);
  display_.changed(model_);
}

void Console::printLine(std::string_view text) {
  writeHostText(model_, text);
  model_.lineEnd();
  display_.changed(model_);
}

void Console::printLine(Cp437Text text) {
  writeCp437Text(model_, text);
  model_.lineEnd();
  display_.changed(model_);
}

void Console::printNumber(double n) { print(numberText(n) + " "); }

void Console::printNumberLine(double n) { printLine(numberText(n) + " "); }

void Console::presentWholeScreen() { display_.presentWhole(model_); }

int Console::readKey() {
  display_.present(model_);
  while (true) {
    // A wait without limit can still come back without a key; the loop then waits again unless the
    // input has ended.
    if (auto key = keyboard_.next(-1)) return key->scan;
    if (keyboard_.ended()) return kEndOfInput;
  }
}

std::string Console::waitKey(double seconds) {
  display_.present(model_);
  auto key = keyboard_.next(seconds);
  return key ? keyText(*key) : std::string();
}

void Console::finish() { display_.finish(model_); }

std::string Console::keyText(const Key& key) {
  if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
  // The braces build two characters; a literal starting with a zero character would read as empty.
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace quarvo
