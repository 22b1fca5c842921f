/*
 * Gives editor tests their input: key presses written as a line of words, and images with chosen
 * header bytes followed by data that a test can predict.
 */
#include "ui/editor_test_support.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "console/key.h"
#include "support/image_builder.h"

namespace quarvo::testing {

// Returns the number of words pressed: "Down Down x Enter" gives 4. An unknown word throws, but
// the keys before it have already been pressed.
std::size_t pressKeys(ScriptKeyboard& keyboard, std::string_view script) {
  static const std::map<std::string, Key, std::less<>> kNamed = {
      {"Up", {scan::kUp, 0}},           {"Down", {scan::kDown, 0}},
      {"Left", {scan::kLeft, 0}},       {"Right", {scan::kRight, 0}},
      {"Enter", {scan::kEnter, '\r'}},  {"KeypadEnter", {scan::kKeypadEnter, '\r'}},
      {"Esc", {scan::kEsc, 27}},        {"Backspace", {scan::kBackspace, 8}},
      {"Tab", {scan::kTab, '\t'}},      {"Space", {scan::kSpace, ' '}},
      {"Ctrl+S", {scan::kS, 19}},
  };
  std::size_t pressed = 0;
  std::size_t at = 0;
  while (at < script.size()) {
    // After the last word find gives npos, which min turns into the script's size; at then passes
    // the end and the loop stops.
    const std::size_t end = std::min(script.find(' ', at), script.size());
    const std::string_view word = script.substr(at, end - at);
    at = end + 1;
    // Leading or doubled blanks give empty words, which do not count.
    if (word.empty()) continue;
    if (auto named = kNamed.find(word); named != kNamed.end()) {
      keyboard.press(named->second);
    } else if (word.size() == 1) {
      keyboard.type(word);
    } else {
      throw std::invalid_argument("unknown key: " + std::string(word));
    }
    ++pressed;
  }
  return pressed;
}

Bytes imageWithHeader(std::array<std::uint8_t, 4> bytes4to7, std::size_t dataBytes) {
  Bytes data(dataBytes);
  // The bytes run 5, 18, 31 and so on modulo 256, and repeat after 256 bytes.
  for (std::size_t i = 0; i < dataBytes; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 5);
  // No pages: the data follows the header as a footer would.
  return ImageBuilder()
      .pages(0, 0)
      .reserved({'J', 'U', 'N', 'K', 1, 2, 3, 4})
      .footer(data)
      .setBytes(4, Bytes(bytes4to7.begin(), bytes4to7.end()))
      .build();
}

}  // namespace quarvo::testing
