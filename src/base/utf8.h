#pragma once
// UTF-8, the host's encoding of names and of the terminal's text: the one
// decoder that every layer uses, and the encoder.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarvo {

// How many bytes the UTF-8 sequence that starts with `lead` has: 1 for
// ASCII, 2 to 4 for a lead byte, 0 for a byte that starts none (a
// continuation byte, C0, C1, F5 and above).
std::size_t utf8SequenceLength(unsigned char lead);

// The character that starts at text[i], and i moved past it. Nothing when no
// valid character starts there (a stray or cut-short sequence, an overlong
// form, a surrogate, a value above U+10FFFF): i then moves past that one
// byte. REQUIRES: i < text.size().
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& i);

// How many bytes the unit at text[i] takes: the whole character when a valid
// one starts there, else the one byte. REQUIRES: i < text.size().
std::size_t utf8UnitLength(std::string_view text, std::size_t i);

bool isValidUtf8(std::string_view text);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace quarvo
