#pragma once
// The PC character set (code page 437) and its Unicode glyphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvo {

// The Unicode code point of the glyph that a CP437 code shows as.
char32_t cp437CodePoint(std::uint8_t code);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t cp);

// Every byte of a CP437 text as its glyph, in UTF-8.
std::string cp437ToUtf8(std::string_view cp437);

// A UTF-8 text in CP437, or nothing when it is not valid UTF-8 or holds a
// character that CP437 lacks. ASCII stays ASCII; the glyphs that CP437 shows
// for codes below 32 and for 127 are not taken back (a name must never turn
// into control characters).
std::optional<std::string> utf8ToCp437(std::string_view utf8);

bool isValidUtf8(std::string_view text);

}  // namespace quarvo
