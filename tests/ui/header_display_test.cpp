// The header display: each line alone, the rows that are blanked before they
// are written, the mapper block wherever it lands on the screen, and the whole
// block as the default command shows it.

#include "ui/header_display.h"

#include <gtest/gtest.h>

#include "support/quarvo_run.h"
#include "support/session_rig.h"

namespace quarvo::testing {
namespace {

struct LineCase {
  FieldId field;
  InesHeader header;
  std::string shown;
};

TEST(HeaderDisplay, EachLineAlone) {
  const LineCase cases[] = {
      {FieldId::kPrgPages, {.prgPages = 0}, "16kB ROM pages   : 0 (0kB)"},
      {FieldId::kPrgPages, {.prgPages = 2}, "16kB ROM pages   : 2 (32kB)"},
      {FieldId::kPrgPages, {.prgPages = 255}, "16kB ROM pages   : 255 (4080kB)"},
      {FieldId::kChrPages, {.chrPages = 0}, "8kB VROM pages   : 0 (0kB)"},
      {FieldId::kChrPages, {.chrPages = 255}, "8kB VROM pages   : 255 (2040kB)"},
      {FieldId::kTrainer, {.trainer = 1}, "512-Byte Trainer : Present"},
      {FieldId::kTrainer, {.trainer = 0}, "512-Byte Trainer : No     "},
      {FieldId::kBattery, {.battery = 1}, "Battery RAM      : Yes"},
      {FieldId::kBattery, {.battery = 0}, "Battery RAM      : No "},
      {FieldId::kMirroring, {.mirroring = 1}, "Mirroring        : Vertical  "},
      {FieldId::kMirroring, {.mirroring = 0}, "Mirroring        : Horizontal"},
      {FieldId::kFourScreen, {.fourScreen = 1}, "4-Screen Layout  : Yes"},
      {FieldId::kFourScreen, {.fourScreen = 0}, "4-Screen Layout  : No "},
      {FieldId::kConsoleType, {.hardwareType = 1}, "Hardware Type    : VS Unisystem"},
      {FieldId::kConsoleType, {.hardwareType = 0}, "Hardware Type    : Normal NES  "},
  };
  for (const LineCase& c : cases) {
    SessionRig rig;
    // Old text on the row: a re-printed line must cover it exactly.
    rig.console.print(std::string(80, '#'));
    rig.console.locate(1, 1);
    showField(rig.console, c.header, c.field);
    const std::string row = rig.row(1);
    EXPECT_EQ(c.shown, row.substr(0, c.shown.size()));
    EXPECT_EQ(1, rig.console.screen().cursorRow()) << c.shown;
    EXPECT_EQ(0, rig.console.screen().cursorCol()) << c.shown;
  }
}

// The page lines blank 30 (ROM) or 31 (VROM) columns first; the flag lines
// overwrite only their own width.
TEST(HeaderDisplay, PageLinesBlankTheirRowFirst) {
  struct BlankCase {
    FieldId field;
    InesHeader header;
    std::string row;
  };
  const BlankCase cases[] = {
      {FieldId::kPrgPages, {.prgPages = 2}, "16kB ROM pages   : 2 (32kB)   " + std::string(50, '#')},
      {FieldId::kPrgPages, {.prgPages = 255}, "16kB ROM pages   : 255 (4080kB)" + std::string(49, '#')},
      {FieldId::kChrPages, {.chrPages = 1}, "8kB VROM pages   : 1 (8kB)     " + std::string(49, '#')},
      {FieldId::kBattery, {.battery = 1}, "Battery RAM      : Yes" + std::string(58, '#')},
  };
  for (const BlankCase& c : cases) {
    SessionRig rig;
    rig.console.locate(5, 1);
    rig.console.print(std::string(80, '#'));
    rig.console.locate(5, 1);
    showField(rig.console, c.header, c.field);
    EXPECT_EQ(c.row, rig.row(5));
    EXPECT_EQ("", rig.row(4)) << "the row above is untouched";
    EXPECT_EQ(5, rig.console.screen().cursorRow());
  }
}

TEST(HeaderDisplay, MapperLineHasAFourCharacterNumberField) {
  const std::pair<int, std::string> cases[] = {
      {0, "0   -                     16/32kB ROM + 8kB VROM games"},
      {1, "1   Nintendo MMC1         many games"},
      {5, "5   Nintendo MMC5         some newer games, many Koei games"},
      {13, "13  ???                   ???"},
      {81, "81  Taito C075            ???"},  // its own text, not the fallback
      {100, "100 Buggy Nesticle MMC3   games hacked for Nesticle"},
      {255, "255 ???                   ???"},
  };
  for (const auto& [mapper, line] : cases) EXPECT_EQ(line, mapperLine(mapper)) << mapper;
}

// Rows R, R+1, R+2 hold old text; R is written over as it is, R+1 is skipped
// and then gets the heading, R+2 is blanked over 77 columns.
TEST(HeaderDisplay, MapperBlockBlanksOnlyItsLastRow) {
  SessionRig rig;
  for (int row = 3; row <= 5; ++row) {
    rig.console.locate(row, 1);
    rig.console.print(std::string(80, '#'));
  }
  rig.console.locate(3, 1);
  showField(rig.console, InesHeader{.mapper = 5}, FieldId::kMapper);
  EXPECT_EQ("Mapper           :" + std::string(62, '#'), rig.row(3));
  EXPECT_EQ("Nr  Chipset               Used in" + std::string(47, '#'), rig.row(4));
  const std::string line = "5   Nintendo MMC5         some newer games, many Koei games";
  EXPECT_EQ(line + std::string(77 - line.size(), ' ') + "###", rig.row(5));
  EXPECT_EQ(5, rig.console.screen().cursorRow());
  EXPECT_EQ(0, rig.console.screen().cursorCol());
}

// Started on any of the last four rows the block scrolls the screen and
// still ends up as label, heading and mapper line one under the other.
TEST(HeaderDisplay, MapperBlockOnTheLastRows) {
  for (int start = 22; start <= 25; ++start) {
    SessionRig rig;
    rig.console.locate(start, 1);
    showField(rig.console, InesHeader{.mapper = 100}, FieldId::kMapper);
    EXPECT_EQ("Mapper           :", rig.row(22)) << "start row " << start;
    EXPECT_EQ("Nr  Chipset               Used in", rig.row(23)) << "start row " << start;
    EXPECT_EQ("100 Buggy Nesticle MMC3   games hacked for Nesticle", rig.row(24)) << "start row " << start;
    EXPECT_EQ("", rig.row(25)) << "start row " << start;
    EXPECT_EQ(24, rig.console.screen().cursorRow()) << "start row " << start;
  }
}

TEST(HeaderDisplay, UsesTheColoursInEffect) {
  SessionRig rig;
  rig.console.setColor(kYellow, kBlue);
  showField(rig.console, InesHeader{.prgPages = 1}, FieldId::kPrgPages);
  showField(rig.console, InesHeader{.mapper = 1}, FieldId::kMapper);
  // Written and blanked cells alike: the ROM row over 30 columns, the label,
  // the heading, the mapper row over 77 columns.
  const std::pair<int, int> lastColumns[] = {{1, 30}, {2, 18}, {3, 33}, {4, 77}};
  for (const auto& [row, last] : lastColumns) {
    for (int col : {1, last}) {
      EXPECT_EQ(kYellow, rig.foreground(row, col)) << row << "," << col;
      EXPECT_EQ(kBlue, rig.background(row, col)) << row << "," << col;
    }
  }
  EXPECT_EQ(makeAttr(kYellow, kBlue), rig.console.screen().attr());
}

struct BlockCase {
  ImageShape image;
  std::vector<std::string> rows;  // rows 3 to 14
};

// The default command shows the whole block under the title.
TEST(HeaderDisplay, WholeBlockOfTheDefaultCommand) {
  const BlockCase cases[] = {
      {{.prgPages = 0, .chrPages = 0, .mapper = 255},
       {"Filename: GAME.NES (16 Bytes in size)", "", "16kB ROM pages   : 0 (0kB)", "8kB VROM pages   : 0 (0kB)",
        "512-Byte Trainer : No", "Battery RAM      : No", "Mirroring        : Horizontal",
        "4-Screen Layout  : No", "Hardware Type    : Normal NES", "Mapper           :",
        "Nr  Chipset               Used in", "255 ???                   ???"}},
      {{.prgPages = 2, .chrPages = 3, .trainer = true, .mapper = 13, .byte6Flags = 0x0B, .byte7Low = 0x01},
       {"Filename: GAME.NES (57872 Bytes in size)", "", "16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 3 (24kB)",
        "512-Byte Trainer : Present", "Battery RAM      : Yes", "Mirroring        : Vertical",
        "4-Screen Layout  : Yes", "Hardware Type    : VS Unisystem", "Mapper           :",
        "Nr  Chipset               Used in", "13  ???                   ???"}},
  };
  for (const BlockCase& c : cases) {
    TempDir dir;
    dir.write("GAME.NES", makeImage(c.image));
    QuarvoRun run(dir.path());
    run.run({"-ceq", "game"});
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(c.rows[i], run.row(static_cast<int>(i) + 3)) << "mapper " << c.image.mapper << " row " << i + 3;
    }
  }
}

}  // namespace
}  // namespace quarvo::testing
