/*
 * Checks that decoding, validity, unit length and encoding of UTF-8 agree, and that characters
 * find their code page 437 codes. The decoding table goes through decoded(), which runs nextUtf8
 * to the end of a text; whether the expected characters contain kNone then says what isValidUtf8
 * must answer. The other tests call the functions directly, at chosen byte offsets or there and
 * back.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace quarvo {
namespace {

// Each text decoded to its end: a character as itself, a byte that starts
// none as 0xFFFFFFFF.
std::vector<char32_t> decoded(std::string_view text) {
  std::vector<char32_t> out;
  // nextUtf8 has to move i on even when it returns nothing, or the loop below would not end.
  std::size_t i = 0;
  while (i < text.size()) out.push_back(nextUtf8(text, i).value_or(0xFFFFFFFF));
  return out;
}

constexpr char32_t kNone = 0xFFFFFFFF;

TEST(Utf8, DecodesCharactersAndPassesOverBytesThatStartNone) {
  const struct {
    const char* what;
    // A std::string, so that the NUL inside the first text counts. "\x80" "a" is written in two
    // pieces because the escape would take the a as a further hex digit.
    std::string text;
    std::vector<char32_t> characters;
  } cases[] = {
      {"ASCII, controls too", std::string("a\0\x1f", 3), {U'a', 0, 0x1F}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x98\x83\xF0\x9F\x98\x80", {U'é', U'☃', 0x1F600}},
      {"a continuation byte alone", "\x80" "a", {kNone, U'a'}},
      {"Latin-1", "caf\xE9", {U'c', U'a', U'f', kNone}},
      {"cut short at the end", "a\xE2\x98", {U'a', kNone, kNone}},
      {"cut short by ASCII", "\xE2\x98" "a", {kNone, kNone, U'a'}},
      {"overlong", "\xC0\xAF", {kNone, kNone}},
      {"overlong, three bytes", "\xE0\x80\xAF", {kNone, kNone, kNone}},
      {"a surrogate", "\xED\xA0\x80", {kNone, kNone, kNone}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {kNone, kNone, kNone, kNone}},
      {"the last character", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"F5 and up start nothing", "\xF5\xFF", {kNone, kNone}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.characters, decoded(c.text)) << c.what;
    const bool valid = std::find(c.characters.begin(), c.characters.end(), kNone) == c.characters.end();
    EXPECT_EQ(valid, isValidUtf8(c.text)) << c.what;
  }
}

TEST(Utf8, UnitsAreWholeCharactersOrSingleBytes) {
  // Offset 3 holds E9, which would begin a character of three bytes, but E2 after it is no
  // continuation byte, so it is a unit of one.
  const std::string text = "\xC3\xA9x\xE9\xE2\x98\x83";
  EXPECT_EQ(2u, utf8UnitLength(text, 0));
  EXPECT_EQ(1u, utf8UnitLength(text, 1));  // a continuation byte in the middle of a character
  EXPECT_EQ(1u, utf8UnitLength(text, 2));
  EXPECT_EQ(1u, utf8UnitLength(text, 3));
  EXPECT_EQ(3u, utf8UnitLength(text, 4));
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t cp : {U'A', U'é', U'Θ', U'☃', U'\U0001F600', U'\U0010FFFF'}) {
    std::string text;
    appendUtf8(text, cp);
    std::size_t i = 0;
    EXPECT_EQ(cp, nextUtf8(text, i));
    EXPECT_EQ(text.size(), i);
  }
}

TEST(Cp437, CharactersOfItsUpperHalfFindTheirCodes) {
  EXPECT_EQ(0x82, cp437CodeOf(U'é'));
  EXPECT_EQ(0xE9, cp437CodeOf(U'Θ'));
  EXPECT_EQ(0xFF, cp437CodeOf(U'\u00A0'));
  EXPECT_EQ(std::nullopt, cp437CodeOf(U'☺'));  // the glyph of code 1: never a control code
  EXPECT_EQ(std::nullopt, cp437CodeOf(U'A'));
  EXPECT_EQ(std::nullopt, cp437CodeOf(U'☃'));
  // The counter is an int: a std::uint8_t could not pass 0xFF to end the loop.
  for (int code = 0x80; code <= 0xFF; ++code) {
    EXPECT_EQ(code, cp437CodeOf(cp437CodePoint(static_cast<std::uint8_t>(code))));
  }
}

}  // namespace
}  // namespace quarvo
