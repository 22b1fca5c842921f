#pragma once
// The two kinds of text the screen shows.
//
// Host text is what the program writes and every name it was given or
// found: bytes as the host has them, UTF-8 when they are text at all. Each
// character becomes one cell when it is drawn: ASCII as itself (a control
// code as the PC glyph of its code, code 30 moving the cursor up), a
// character of CP437's upper half as that CP437 cell, any other character
// that a terminal draws in exactly one column as itself, and everything else
// as "?": a character that takes two columns or none (East Asian wide,
// combining, zero-width, control), and each byte that starts no UTF-8
// character. So the screen stays 80 columns, one cell a character.
//
// CP437 text is bytes that are PC character codes whatever they hold, each
// byte one cell: the reserved bytes of a header.

#include <string_view>

namespace quarvo {

class ScreenModel;

// Bytes to be shown as CP437 codes, one cell each.
struct Cp437Text {
  std::string_view bytes;
};

// Writes host text at the model's cursor, a character a cell (see above).
void writeHostText(ScreenModel& model, std::string_view text);

// Writes CP437 text at the model's cursor, a byte a cell.
void writeCp437Text(ScreenModel& model, Cp437Text text);

}  // namespace quarvo
