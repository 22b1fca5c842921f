// The header editor's screen while it runs: the start screen, the highlight
// bar of each item, the digits of a numeric entry, and that a key redraws only
// the lines it changes.

#include <gtest/gtest.h>

#include <map>

#include "base/cp437.h"
#include "support/quarvo_run.h"
#include "ui/editor_test_support.h"

namespace quarvo::testing {
namespace {

// The amount of data decides where the editor starts and which items it visits. With none it
// starts on the ROM pages in row 5; with data it starts on the trainer in row 7 and passes over
// both page counts. The keys of a case therefore have to fit its size.
constexpr std::size_t kBare = 0;
constexpr std::size_t kData = 64;

// Row -> how many columns from column 1 are blue; -1 for a row whose blue
// cells do not start at column 1 or have a gap.
using Bars = std::map<int, int>;

// The model counts rows and columns from 0, the map's keys from 1. A row stays solid while each
// blue column equals the number of blue cells before it: blue at columns 0, 1 and 3 gives -1,
// since only two were counted on reaching column 3. A row without blue gets no entry, so comparing
// whole maps also catches a highlight left behind on a row the case does not name.
Bars blueBars(const ScreenModel& screen) {
  Bars bars;
  for (int row = 0; row < ScreenModel::kRows; ++row) {
    int blue = 0;
    bool solid = true;
    for (int col = 0; col < ScreenModel::kCols; ++col) {
      if (attrBackground(screen.cell(row, col).attr) != kBlue) continue;
      solid = solid && col == blue;
      ++blue;
    }
    if (blue > 0) bars[row + 1] = solid ? blue : -1;
  }
  return bars;
}

// Rows and columns count from 1 here, as in the case tables, and are shifted to the model's
// 0-based cells.
int fg(const ScreenModel& screen, int row, int col) { return attrForeground(screen.cell(row - 1, col - 1).attr); }
int bg(const ScreenModel& screen, int row, int col) { return attrBackground(screen.cell(row - 1, col - 1).attr); }

// The screen the editor shows while it waits after `keys`, for GAME.NES with
// these header bytes 4-7.
struct EditorScreen {
  // The keys are queued before the run because run() comes back only after the editor has ended.
  // Their number is also the index of the wait that follows them: wait 0 comes before any key, so
  // "Up Down" gives 2, the third screen.
  explicit EditorScreen(std::array<std::uint8_t, 4> header, std::size_t dataBytes, const char* keys)
      : run(dir.path()) {
    dir.write("GAME.NES", imageWithHeader(header, dataBytes));
    at = pressKeys(run.keys(), keys);
    // Two Esc end the run from either state: inside a numeric entry the first cancels the entry
    // and the second leaves the editor. They are pressed after `at` is set, so they do not shift
    // the screen being examined.
    pressKeys(run.keys(), "Esc Esc");
    run.run({"-e", "GAME"});
  }
  const ScreenModel& screen() const { return run.keyWaitScreens().at(at); }
  // The text is turned into UTF-8 to compare with plain literals. Expected texts carry no trailing
  // blanks, so a value padded to cover a longer one still matches its short form.
  std::string row(int oneBased) const { return cp437ToUtf8(screen().rowText(oneBased - 1)); }

  // Must stay above `run`: members are initialised in declaration order, and the initialiser of
  // `run` calls dir.path().
  TempDir dir;
  QuarvoRun run;
  std::size_t at = 0;
};

// Byte 6 is 0x10, which is mapper 1 with no flag set. The 16 header bytes and 64 bytes of data
// make the 80 in row 3, and 2 pages of 16kB the 32kB in row 5.
TEST(HeaderEditorScreen, StartScreen) {
  EditorScreen editor({2, 1, 0x10, 0x00}, kData, "");
  const char* const kRows[] = {
      "Quarvo v3.b   iNES ROM-imagetool for Linux terminals",
      "",
      "Filename: GAME.NES (80 Bytes in size)",
      "",
      "16kB ROM pages   : 2 (32kB)",
      "8kB VROM pages   : 1 (8kB)",
      "512-Byte Trainer : No",
      "Battery RAM      : No",
      "Mirroring        : Horizontal",
      "4-Screen Layout  : No",
      "Hardware Type    : Normal NES",
      "Mapper           :",
      "Nr  Chipset               Used in",
      "1   Nintendo MMC1         many games",
      "",
      "[UP],[DOWN]: move through items   [LEFT],[RIGHT]: move through values",
      "[SPACE]/[TAB]: next item          [RETURN]: change value",
      "[S]ave and quit   [ESC]/[Q]uit without save   [R]estore original values",
  };
  for (int r = 1; r <= 18; ++r) EXPECT_EQ(kRows[r - 1], editor.row(r)) << "row " << r;
  for (int r = 19; r <= 25; ++r) EXPECT_EQ("", editor.row(r)) << "row " << r;

  // The key names inside the brackets are yellow, the rest bright white, on black.
  for (int r = 16; r <= 18; ++r) {
    const std::string text = kRows[r - 1];
    bool inBrackets = false;
    for (int c = 1; c <= static_cast<int>(text.size()); ++c) {
      const char ch = text[c - 1];
      // The closing bracket is tested before the colour check and the opening one after it, so
      // both brackets count as outside: in "[UP]" only U and P are expected in yellow.
      if (ch == ']') inBrackets = false;
      EXPECT_EQ(inBrackets ? kYellow : kBrightWhite, fg(editor.screen(), r, c)) << "row " << r << " col " << c;
      EXPECT_EQ(kBlack, bg(editor.screen(), r, c)) << "row " << r << " col " << c;
      if (ch == '[') inBrackets = true;
    }
  }
}

struct HighlightCase {
  const char* what;
  std::size_t dataBytes;
  const char* keys;
  Bars bars;
};

// A bar is as wide as the columns its line writes or blanks, not as the value shown: "16kB ROM
// pages   : 2 (32kB)" has 27 characters, its bar 30. The mapper is one item but lights three rows.
const Bars kRomBar = {{5, 30}};
const Bars kVromBar = {{6, 31}};
const Bars kTrainerBar = {{7, 26}};
const Bars kMapperBars = {{12, 18}, {13, 33}, {14, 77}};

const HighlightCase kHighlightCases[] = {
    {"a bare header starts on the ROM pages", kBare, "", kRomBar},
    {"bare: Down is the VROM pages", kBare, "Down", kVromBar},
    {"bare: Up from the ROM pages is the mapper", kBare, "Up", kMapperBars},
    {"bare: Down from the mapper is the ROM pages", kBare, "Up Down", kRomBar},
    {"bare: Down from the VROM pages is the trainer", kBare, "Down Down", kTrainerBar},
    {"an image with data starts on the trainer", kData, "", kTrainerBar},
    {"battery", kData, "Down", {{8, 22}}},
    {"mirroring", kData, "Tab Tab", {{9, 29}}},
    {"four-screen", kData, "Space Space Space", {{10, 22}}},
    {"hardware type", kData, "Down Down Down Down", {{11, 31}}},
    {"the mapper after the hardware type", kData, "Down Down Down Down Down", kMapperBars},
    {"data: Up from the trainer is the mapper", kData, "Up", kMapperBars},
    {"data: Down from the mapper is the trainer", kData, "Up Down", kTrainerBar},
    {"a changed flag keeps its bar", kData, "Enter", kTrainerBar},
    {"a changed mapper keeps its bars", kData, "Up Right", kMapperBars},
    {"a numeric entry done leaves no trace", kBare, "Enter 9 Enter", kRomBar},
    {"cancelled entries leave no trace", kData, "Up Enter 4 Esc Enter 2 Backspace", kMapperBars},
};

TEST(HeaderEditorScreen, HighlightBars) {
  for (const HighlightCase& c : kHighlightCases) {
    EditorScreen editor({2, 1, 0x10, 0x00}, c.dataBytes, c.keys);
    EXPECT_EQ(c.bars, blueBars(editor.screen())) << c.what;
    for (int r = 5; r <= 14; ++r) {
      const bool lit = c.bars.count(r) != 0;
      // Column 1 can stand for the row, because the map compared above already fixes how far the
      // blue reaches. Item rows that are not lit must be back to bright white.
      EXPECT_EQ(lit ? kYellow : kBrightWhite, fg(editor.screen(), r, 1)) << c.what << ", row " << r;
    }
  }
}

TEST(HeaderEditorScreen, ValuesShownAfterKeys) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> header;
    std::size_t dataBytes;
    const char* keys;
    int row;
    const char* text;
  };
  const Case kCases[] = {
      {"ROM pages typed", {2, 1, 0x10, 0}, kBare, "Enter 9 Enter", 5, "16kB ROM pages   : 9 (144kB)"},
      {"VROM pages halved", {2, 1, 0x10, 0}, kBare, "Down Left", 6, "8kB VROM pages   : 0 (0kB)"},
      {"trainer toggled", {2, 1, 0x10, 0}, kData, "Enter", 7, "512-Byte Trainer : Present"},
      {"trainer toggled back", {2, 1, 0x10, 0}, kData, "Enter Enter", 7, "512-Byte Trainer : No"},
      {"mirroring", {2, 1, 0x10, 0}, kData, "Down Down Right", 9, "Mirroring        : Vertical"},
      {"mapper stepped", {2, 1, 0x10, 0}, kData, "Up Left", 14, "0   -                     16/32kB ROM + 8kB VROM games"},
      {"mapper typed", {2, 1, 0x10, 0}, kData, "Up Enter 7 Enter", 14, "7   AOROM                 many Rare Ltd. games"},
      // A count of 100 or more from the file makes the ROM line one column
      // longer than its blank: the shorter line must not keep the last ")".
      {"ROM 255 halved twice", {255, 1, 0, 0}, kBare, "Left Left", 5, "16kB ROM pages   : 64 (1024kB)"},
      {"... and left", {255, 1, 0, 0}, kBare, "Left Left Down", 5, "16kB ROM pages   : 64 (1024kB)"},
      {"R shows the file's values again", {2, 1, 0x10, 0}, kData, "Enter Up Right R", 7, "512-Byte Trainer : No"},
      {"... the mapper too", {2, 1, 0x10, 0}, kData, "Enter Up Right R", 14, "1   Nintendo MMC1         many games"},
  };
  for (const Case& c : kCases) {
    EditorScreen editor(c.header, c.dataBytes, c.keys);
    // The whole row is compared, so a character left over from a longer value fails the case.
    // Halving 255 gives 128 and then 64, and the line shrinks from 31 characters to 30.
    EXPECT_EQ(c.text, editor.row(c.row)) << c.what;
  }
}

TEST(HeaderEditorScreen, RestoreRebuildsTheStartScreen) {
  // The keys set the trainer and the battery, go up past the trainer to the mapper and step it
  // from 1 to 2. R then has changed values, a moved highlight and old text to undo.
  EditorScreen editor({2, 1, 0x10, 0x0E}, kData, "Enter Down Right Up Up Right R");
  const ScreenModel& start = editor.run.keyWaitScreens().at(0);
  for (int r = 0; r < ScreenModel::kRows; ++r) EXPECT_TRUE(start.row(r) == editor.screen().row(r)) << "row " << r + 1;
}

// These keys stop in the middle of an entry, so the screen examined is the one waiting for the
// next digit. The old value and its size in kB must be gone from the row by then.
TEST(HeaderEditorScreen, NumericEntryDigitsAreYellowOnBlue) {
  struct Case {
    const char* what;
    const char* keys;
    int row;
    const char* text;
    int firstDigitColumn;
    Bars bars;
  };
  const Case kCases[] = {
      {"ROM pages", "Enter 3", 5, "16kB ROM pages   : 3", 20, kRomBar},
      {"VROM pages", "Down Enter 1 2", 6, "8kB VROM pages   : 12", 20, kVromBar},
      {"mapper", "Up Enter 2 5", 14, "25", 1, kMapperBars},
  };
  for (const Case& c : kCases) {
    EditorScreen editor({2, 1, 0x10, 0x00}, kBare, c.keys);
    EXPECT_EQ(c.text, editor.row(c.row)) << c.what;
    EXPECT_EQ(c.bars, blueBars(editor.screen())) << c.what;
    // The digits are what follows the label: "8kB VROM pages   : 12" has 21 characters and its
    // digits start at column 20, so 21 - 19 = 2 digits. The mapper row has no label, so both
    // characters of "25" count.
    const int digits = static_cast<int>(std::string_view(c.text).size()) - (c.firstDigitColumn - 1);
    for (int col = c.firstDigitColumn; col < c.firstDigitColumn + digits; ++col) {
      EXPECT_EQ(kYellow, fg(editor.screen(), c.row, col)) << c.what << ", col " << col;
      EXPECT_EQ(kBlue, bg(editor.screen(), c.row, col)) << c.what << ", col " << col;
    }
  }
}

// The screen is rebuilt only at the start and by R; every other key reprints
// single lines. Every cleared screen goes into the transcript, so the key
// help shows there once per build.
TEST(HeaderEditorScreen, KeysDoNotRebuildTheScreen) {
  struct Case {
    const char* keys;
    std::size_t builds;
  };
  // Each case ends with s, because the last build reaches the transcript only when saving clears
  // the screen. The second case counts the start and two R, which makes 3.
  const Case kCases[] = {
      {"Down Up Enter Right Left Tab Space Up Enter 4 2 Enter Left Right s", 1},
      {"Enter R Down R s", 3},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    dir.write("GAME.NES", imageWithHeader({2, 1, 0x10, 0x00}, kData));
    QuarvoRun run(dir.path());
    pressKeys(run.keys(), c.keys);
    run.run({"-e", "GAME"});
    std::size_t builds = 0;
    for (std::size_t at = run.transcript().find("[S]ave and quit"); at != std::string::npos;
         at = run.transcript().find("[S]ave and quit", at + 1)) {
      ++builds;
    }
    EXPECT_EQ(c.builds, builds) << c.keys;
  }
}

}  // namespace
}  // namespace quarvo::testing
