#pragma once
// The host's own characters inside the program's CP437 text.
//
// The program's names are CP437: the file system turns a host (UTF-8) name
// into CP437 where every character of it exists there, and otherwise keeps
// the name's raw bytes, UTF-8 with characters that CP437 lacks or no UTF-8
// at all. It notes every name it keeps so, here. When the program prints a
// text, each run of bytes from 0x80 up that such a name holds is shown as
// the host's characters: a character that CP437 has as its CP437 cell, any
// other one as itself in one cell, and a byte that starts no UTF-8
// character as "?". So is a character that a terminal does not draw in
// exactly one column (East Asian wide, combining, zero-width, control):
// the screen stays 80 columns, one cell a character. Every other text,
// CP437 names among it, prints as CP437 as it always did.
//
// Only where the bytes came from can tell: the same bytes may be a CP437
// name (D0 B0, "╨░", read as UTF-8 is "а"), or reserved bytes of a header.
// The program changes nothing but ASCII letters in a name, so its runs of
// bytes from 0x80 up are found whole in what it prints.
//
// The notes are process-wide, as the host's names are.

#include <string_view>

#include "base/host_names.h"

namespace quarvo {

class ScreenModel;

// Writes text at the model's cursor: runs of bytes that host names hold as
// their characters, everything else as CP437 (ScreenModel::write).
void writeText(ScreenModel& model, std::string_view text);

}  // namespace quarvo
