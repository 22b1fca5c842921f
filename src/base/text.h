#pragma once
// Text helpers every layer shares: the program's names are compared and
// upper-cased by their ASCII letters only, as on a DOS disk.

#include <string>
#include <string_view>

namespace quarvo {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The text with a-z upper-cased; every other byte as it is.
std::string asciiUpperCased(std::string_view text);

// True when both texts are the same but for the case of ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);
// The same for the start or the end of a text.
bool startsWithIgnoringCase(std::string_view text, std::string_view start);
bool endsWithIgnoringCase(std::string_view text, std::string_view end);

// The text with blanks after it up to `width` bytes, or before it when
// `right` aligns it; a text as long or longer as it is.
std::string padded(std::string text, std::size_t width, bool right = false);

// True when the text holds "*" or "?".
inline bool hasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace quarvo
