#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include "console/key_printer.h"

#include <string>
#include <vector>

namespace quarvo {
namespace {

// Bytes as C escapes, so a failing case names its input readably.
std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// Every key the bytes make, the Esc timeout passing once the bytes ran out.
std::vector<Key> decodeWhole(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  std::vector<Key> keys;
  while (true) {
    if (auto key = decoder.next()) {
      keys.push_back(*key);
    } else if (auto late = decoder.expire()) {
      keys.push_back(*late);
    } else {
      return keys;
    }
  }
}

// The same bytes arriving one at a time, quicker than the Esc timeout.
std::vector<Key> decodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char c : bytes) {
    decoder.feed(std::string(1, c));
    while (auto key = decoder.next()) keys.push_back(*key);
  }
  while (auto late = decoder.expire()) {
    keys.push_back(*late);
    while (auto key = decoder.next()) keys.push_back(*key);
  }
  return keys;
}

struct Case {
  std::string bytes;
  std::vector<Key> keys;
};

constexpr Key kUnknown{0, 0};

const std::vector<Case> kCases = {
    // Letters by key whatever Shift, Ctrl or Alt.
    {"y", {{21, 'y'}}},
    {"Y", {{21, 'Y'}}},
    {"\x19", {{21, 0x19}}},
    {"\x1by", {{21, 'y'}}},
    {"\x1bN", {{49, 'N'}}},
    {"q", {{16, 'q'}}},
    {"\x13", {{31, 0x13}}},  // Ctrl-S arrives as a key: flow control is off
    // Main-row digits.
    {"1", {{2, '1'}}},
    {"9", {{10, '9'}}},
    {"0", {{11, '0'}}},
    // Enter, Esc, Tab, Space, Backspace.
    {"\r", {{28, 13}}},
    {"\n", {{28, 13}}},
    {"\x1b", {{1, 27}}},
    {"\x1b\x1b", {{1, 27}, {1, 27}}},
    {"\t", {{15, 9}}},
    {"\x1b[Z", {{15, 0}}},
    {" ", {{57, ' '}}},
    {std::string(1, '\0'), {{57, 0}}},
    {"\x7f", {{14, 8}}},
    {"\x08", {{14, 8}}},
    // Arrows, CSI and SS3, with and without modifiers.
    {"\x1b[A", {{72, 0}}},
    {"\x1bOA", {{72, 0}}},
    {"\x1b[1;5A", {{72, 0}}},
    {"\x1b[B", {{80, 0}}},
    {"\x1bOB", {{80, 0}}},
    {"\x1b[C", {{77, 0}}},
    {"\x1bO5C", {{77, 0}}},
    {"\x1b[D", {{75, 0}}},
    {"\x1b[1;2D", {{75, 0}}},
    {"\x1b[a", {{72, 0}}},
    {"\x1bOd", {{75, 0}}},
    {"\x1b\x1b[A", {{72, 0}}},
    // Home, End, Insert, Delete, Page Up and Down in their several forms.
    {"\x1b[H", {{71, 0}}},
    {"\x1bOH", {{71, 0}}},
    {"\x1b[1~", {{71, 0}}},
    {"\x1b[7~", {{71, 0}}},
    {"\x1b[F", {{79, 0}}},
    {"\x1bOF", {{79, 0}}},
    {"\x1b[4~", {{79, 0}}},
    {"\x1b[8$", {{79, 0}}},
    {"\x1b[2~", {{82, 0}}},
    {"\x1b[3~", {{83, 0}}},
    {"\x1b[3;5~", {{83, 0}}},
    {"\x1b[3^", {{83, 0}}},
    {"\x1b[5~", {{73, 0}}},
    {"\x1b[6~", {{81, 0}}},
    {"\x1b[E", {{76, 0}}},
    // Function keys: xterm, VT100, Linux console.
    {"\x1bOP", {{59, 0}}},
    {"\x1b[11~", {{59, 0}}},
    {"\x1b[[A", {{59, 0}}},
    {"\x1b[1;2P", {{59, 0}}},
    {"\x1bOS", {{62, 0}}},
    {"\x1b[15~", {{63, 0}}},
    {"\x1b[[E", {{63, 0}}},
    {"\x1b[17~", {{64, 0}}},
    {"\x1b[21~", {{68, 0}}},
    {"\x1b[23~", {{133, 0}}},
    {"\x1b[24;2~", {{134, 0}}},
    // The keypad in application mode: its Enter is not Enter.
    {"\x1bOM", {{224, 13}}},
    {"\x1bOx", {{72, '8'}}},
    {"\x1bOq", {{79, '1'}}},
    // Reports of the character a modified key typed.
    {"\x1b[121;5u", {{21, 'y'}}},
    {"\x1b[27;5;110~", {{49, 'n'}}},
    // Unknown sequences are consumed whole, as one key.
    {"\x1b[99~", {kUnknown}},
    {"\x1b[200~y", {kUnknown, {21, 'y'}}},
    {"\x1b[?1;2c", {kUnknown}},
    {"\x1bO5z", {kUnknown}},
    {"\x1b[1;5", {kUnknown}},
    {"\x1b[[", {kUnknown}},
    // A control byte breaks a sequence off and counts itself.
    {"\x1b[1\r", {kUnknown, {28, 13}}},
    // ESC [ and ESC O alone are Alt with "[" and "O".
    {"\x1b[", {{26, '['}}},
    {"\x1bO", {{24, 'O'}}},
    // UTF-8 characters whole: CP437 ones keep their character.
    {"\xc3\xa9", {{0, 130}}},
    {"\xe2\x82\xac" "y", {kUnknown, {21, 'y'}}},
    {"\xc3", {kUnknown}},
    {"\xff" "n", {kUnknown, {49, 'n'}}},
    {"\xc3" "n", {kUnknown, {49, 'n'}}},
    // Several keys in one read.
    {"\x1b[Ay\r", {{72, 0}, {21, 'y'}, {28, 13}}},
    {"\x1bOM\r", {{224, 13}, {28, 13}}},
};

TEST(KeyDecoder, DecodesEachSequenceIntoItsKeys) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(visible(c.bytes));
    EXPECT_EQ(c.keys, decodeWhole(c.bytes));
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(visible(c.bytes));
    EXPECT_EQ(c.keys, decodeByteByByte(c.bytes));
  }
}

TEST(KeyDecoder, HoldsALoneEscapeUntilTheTimeoutOrTheRest) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_FALSE(decoder.next());
  EXPECT_TRUE(decoder.holdsPrefix());
  decoder.feed("[");
  EXPECT_FALSE(decoder.next());
  decoder.feed("B");
  EXPECT_EQ((Key{80, 0}), decoder.next());
  EXPECT_FALSE(decoder.holdsPrefix());
  EXPECT_FALSE(decoder.expire());
}

TEST(KeyDecoder, GivesUpOnASequenceThatNeverEnds) {
  KeyDecoder decoder;
  decoder.feed("\x1b[" + std::string(100, '1'));
  std::size_t keys = 0;
  while (decoder.next()) ++keys;
  EXPECT_GE(keys, 1u);
  EXPECT_LT(keys, 10u);
}

}  // namespace
}  // namespace quarvo
