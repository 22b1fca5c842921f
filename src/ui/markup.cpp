#include "ui/markup.h"

#include <algorithm>

namespace quarvo {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// One tail of a question, piece by piece: "y", the separator, "n", the close.
void printTail(Console& console, std::string_view opening, int punctuationColor) {
  console.print(opening);
  console.setColor(kYellow);
  console.print("y");
  console.setColor(punctuationColor);
  console.print("/");
  console.setColor(kYellow);
  console.print("n");
  console.setColor(punctuationColor);
  console.print(") ");
  console.setColor(kBrightWhite);
}

}  // namespace

void showMarkup(Console& console, std::string_view text) {
  // The plain text between two marks is printed as one piece, straight from
  // the markup.
  std::size_t plainFrom = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    const char c = text[p];
    if (c != '\'' && c != '`') continue;
    console.print(text.substr(plainFrom, p - plainFrom));
    const char argument = p + 1 < text.size() ? text[++p] : '\0';
    plainFrom = p + 1;
    if (c == '\'') {
      console.setColor(hexDigitValue(argument));
    } else if (argument == '0') {
      console.printLine();
    } else if (argument == '1') {
      printTail(console, "? (", kBrightWhite);
    } else if (argument == '2') {
      printTail(console, " already exists! Overwrite? (", kLightRed);
    }
  }
  console.print(text.substr(std::min(plainFrom, text.size())));
}

}  // namespace quarvo
