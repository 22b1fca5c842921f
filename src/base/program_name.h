#pragma once
// The program's names carry every byte of a host name. A byte that a path
// would read as something else, or that no typed name may hold, stands
// behind a NUL in them: a separator ("\" or "/"), the ":" of a drive, a
// wildcard ("*" or "?"), a control character or DEL. No host name holds a
// NUL and no argument can carry one, so a NUL always marks the byte after it
// as a byte of the name: "A\B" as one name is "A", NUL, "\", "B". The file
// systems read the mark (host/dos_names.h) and the screen shows the byte
// behind it as its PC glyph, a control character too (console/host_text.h).

#include <string>
#include <string_view>

namespace quarvo {

inline constexpr char kLiteralMark = '\0';

// True for a byte that a host name keeps behind the mark in a program name.
constexpr bool needsLiteralMark(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?';
}

// A host name as a program name: each byte that needs it behind the mark.
std::string programNameOf(std::string_view hostName);

// A program name's bytes as the host has them: every mark dropped (a mark at
// the very end is dropped too).
std::string hostBytesOf(std::string_view programName);

}  // namespace quarvo
