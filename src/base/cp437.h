#pragma once
// The PC character set (code page 437) and its Unicode glyphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace quarvo {

// The Unicode code point of the glyph that a CP437 code shows as.
char32_t cp437CodePoint(std::uint8_t code);

// The CP437 code whose glyph a character from U+0080 up is, where CP437's
// upper half has it. The glyphs that CP437 shows for codes below 32 and for
// 127 are not taken back: a character never turns into a control code.
std::optional<std::uint8_t> cp437CodeOf(char32_t cp);

// Every byte of a CP437 text as its glyph, in UTF-8.
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace quarvo
