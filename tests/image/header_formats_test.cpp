// The table of header formats: the order they are asked in, and what every
// format's field rows promise the screens (a value printed again covers the
// one before, shared rows do not run into each other, the rows the editor
// relies on are there).

#include <gtest/gtest.h>

#include <set>

#include "image/header_format.h"

namespace quarvo::testing {
namespace {

HeaderBytes marked(std::uint8_t prgPages) { return {'N', 'E', 'S', 0x1A, prgPages, 0, 0, 0x08}; }

TEST(HeaderFormats, AHeaderIsInTheFirstFormatThatRecognisesIt) {
  ASSERT_FALSE(headerFormats().empty());
  const struct {
    const char* what;
    HeaderBytes bytes;
    std::uint64_t length;
    const HeaderFormat* format;
  } cases[] = {
      {"marked, its sizes fit", marked(1), 16 + 16384, &nes2Format()},
      {"marked, its sizes do not fit", marked(2), 16 + 16384, &inesFormat()},
      {"not marked", {'N', 'E', 'S', 0x1A, 1}, 16 + 16384, &inesFormat()},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0,
       &inesFormat()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HeaderFormat* first = nullptr;
    for (const HeaderFormat* format : headerFormats()) {
      if (!first && format->recognises(c.bytes, c.length)) first = format;
    }
    EXPECT_EQ(c.format, first);
    EXPECT_EQ(c.format, &formatOf(c.bytes, c.length));
    EXPECT_EQ(c.format, decodeHeader(c.bytes, c.length).format);
    EXPECT_TRUE(headerFormats().back()->recognises(c.bytes, c.length)) << "the last format takes every header";
  }
}

// A header with `value` in the field, and the console that makes every field apply.
InesHeader withValue(const HeaderFormat& format, const HeaderField& field, int value) {
  InesHeader h = format.decode(HeaderBytes{'N', 'E', 'S', 0x1A});
  h.hardwareType = console_type::kVsSystem;
  h.*field.value = value;
  return h;
}

TEST(HeaderFormats, EveryValueFitsItsRow) {
  for (const HeaderFormat* format : headerFormats()) {
    SCOPED_TRACE(std::string(format->name()));
    std::set<FieldId> ids;
    bool shared = false;
    int sharedRow = -1;
    int sharedEnd = 0;
    for (const HeaderField& field : format->fields()) {
      SCOPED_TRACE(std::string(field.label));
      EXPECT_TRUE(ids.insert(field.id).second) << "each field once";
      EXPECT_FALSE(field.label.empty());
      EXPECT_LE(field.minimum, field.maximum);
      if (shared) {
        EXPECT_EQ(FieldShape::kShared, field.shape) << "the shared rows come last";
      }
      if (field.shape == FieldShape::kMapper) continue;
      if (field.shape == FieldShape::kArea) {
        // The largest count the header holds runs at most one column past
        // the columns the line blanks, the one the editor clears.
        InesHeader h = withValue(*format, field, format->largestPageCount());
        EXPECT_LE(field.label.size() + field.shownText(h).size(), static_cast<std::size_t>(field.width) + 1);
        continue;
      }
      for (int value = field.minimum; value <= field.maximum; ++value) {
        const std::string text = field.shownText(withValue(*format, field, value));
        EXPECT_LE(text.size(), static_cast<std::size_t>(field.width)) << value << ": " << text;
        EXPECT_FALSE(text.empty()) << value;
      }
      if (field.shape != FieldShape::kShared) continue;
      shared = true;
      if (field.row != sharedRow) {
        EXPECT_GT(field.row, sharedRow);
        sharedRow = field.row;
        sharedEnd = 0;
      }
      EXPECT_GT(field.column, sharedEnd) << "a blank between two fields of a row";
      sharedEnd = field.column + static_cast<int>(field.label.size()) + field.width - 1;
      EXPECT_LE(sharedEnd, 80);
    }
    for (FieldId needed : {FieldId::kPrgPages, FieldId::kChrPages, FieldId::kMapper, FieldId::kConsoleType}) {
      EXPECT_NE(nullptr, findField(*format, needed)) << static_cast<int>(needed);
    }
  }
}

// The console type is the one fact; the Vs. flag of either format follows it.
TEST(HeaderFormats, TheVsFlagFollowsTheConsoleType) {
  const struct {
    const HeaderFormat* format;
    std::uint8_t byte7;
    int consoleType;
  } cases[] = {
      {&inesFormat(), 0x00, console_type::kNes}, {&inesFormat(), 0x01, console_type::kVsSystem},
      {&nes2Format(), 0x08, console_type::kNes}, {&nes2Format(), 0x09, console_type::kVsSystem},
      {&nes2Format(), 0x0A, console_type::kPlayChoice},
  };
  for (const auto& c : cases) {
    const InesHeader h = c.format->decode(HeaderBytes{'N', 'E', 'S', 0x1A, 1, 0, 0, c.byte7});
    EXPECT_EQ(c.consoleType, h.hardwareType) << int(c.byte7);
    EXPECT_EQ(c.consoleType == console_type::kVsSystem, h.isVsSystem()) << int(c.byte7);
    InesHeader changed = h;
    changed.hardwareType = c.consoleType == console_type::kVsSystem ? console_type::kNes : console_type::kVsSystem;
    EXPECT_EQ(!h.isVsSystem(), (c.format->encode(changed)[7] & 0x03) == 1) << int(c.byte7);
  }
}

}  // namespace
}  // namespace quarvo::testing
