// The header editor on NES 2.0 headers, run as `-e GAME`: every field an
// item, in NES 2.0 ranges; a save writes only the bits of what changed; the
// screen with its three more rows, highlight bars and entries.

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "ui/editor_test_support.h"

namespace quarvo::testing {
namespace {

// A NES 2.0 image with a bit of everything: PRG-RAM 8 kB, PAL, one misc ROM
// byte, mapper 0x123 with submapper 5, vertical mirroring.
const Nes2Shape kImage{.prg = 2, .chr = 1, .mapper = 0x123, .submapper = 5, .byte6Flags = 0x01,
                       .byte10 = 0x07, .byte12 = 0x01, .byte14 = 0x01, .byte15 = 0x01,
                       .following = {0xAA}};
// Byte 13 holds two fields on a Vs. System: the low nibble is the PPU (2), the high nibble the
// hardware (5). A step of one must leave the other alone, so 0x52 becomes 0x53 or 0x42.
const Nes2Shape kVsImage{.prg = 1, .chr = 1, .console = 1, .byte13 = 0x52};
const Nes2Shape kExtended{.prg = 1, .chr = 1, .console = 3, .byte13 = 0x3A};  // VT369, high nibble kept
const Nes2Shape kBare{.prg = 0, .chr = 0};  // a bare NES 2.0 header: only zero sizes fit it

// The header bytes after a save: the shape's, with some bytes changed.
Bytes changed(const Nes2Shape& shape, std::initializer_list<std::pair<int, int>> bytes) {
  Bytes header = nes2Header(shape);
  // Each value replaces the whole byte. A case that sets one bit therefore passes the old bits
  // along: h[7] is 0x28, and h[7] | 0x01 gives 0x29.
  for (const auto& [at, value] : bytes) header[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
  return header;
}

// Keys from the first item an image with data starts on (the trainer).
std::string down(int n) {
  // The blank after each name lets a caller append further keys, as in down(4) + "Right s".
  // Counting the trainer as 0, the console is 4, the mapper 5 and the Vs. hardware 15. Up from the
  // trainer wraps to 15, which is why some cases reach the last items with Up.
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "Down ";
  return keys;
}

struct SaveCase {
  const char* what;
  Nes2Shape shape;
  // A std::string, since most cases join down(n) with the keys that follow it.
  std::string keys;
  Bytes header;  // bytes 0-15 after the save
};

// Each case runs the whole program on a fresh file and compares the file afterwards. The cases
// cover three things: a field's bits change without their neighbours in the same byte, stepping
// wraps at the ends of a range, and a typed value out of range leaves the old one.
TEST(Nes2Editor, SavesOnlyWhatTheKeysChanged) {
  // The mapper number is spread over three bytes, lowest nibble first: the top of byte 6, the top
  // of byte 7, the bottom of byte 8. Typing 1234 (0x4D2) gives 0x21, 0xD8 and 0x54; the 1 is the
  // mirroring bit, the 8 marks NES 2.0 and the 5 is the submapper.
  const Bytes h = nes2Header(kImage);  // 07 = 0x28 | 1 from the mapper; byte 8 = 0x51
  // The console steps through NES, Vs. System, PlayChoice-10 and then the extended types 0 to 15.
  // Twelve Lefts from type 10 are thus ten to type 0, one to PlayChoice-10 and one to Vs. System.
  // A RAM size is a nibble n meaning 64 << n bytes, 0 for none, so Left from none wraps to 15,
  // 2048kB. Page counts keep their low 8 bits in byte 4 or 5 and the rest in byte 9: 1000 is
  // 0x3E8, 3839 is 0xEFF, giving 0xE3. From 3840 (0xF00) on, the top nibble would mean the
  // exponent form, so 3839 is the limit.
  const SaveCase cases[] = {
      {"S alone leaves the file as it was", kImage, "s", h},
      {"... a Vs. System", kVsImage, "s", nes2Header(kVsImage)},
      {"... an extended console", kExtended, "s", nes2Header(kExtended)},
      {"... exponent-form sizes", {.prg = 0xF00 | 14 << 2 | 1, .chr = 0xF00 | 9 << 2 | 3}, "s",
       nes2Header({.prg = 0xF00 | 14 << 2 | 1, .chr = 0xF00 | 9 << 2 | 3})},
      {"the trainer", kImage, "Enter s", changed(kImage, {{6, h[6] | 0x04}})},
      {"the console: VS Unisystem", kImage, down(4) + "Right s", changed(kImage, {{7, h[7] | 0x01}})},
      {"the console: Enter steps on", kImage, down(4) + "Enter Enter s", changed(kImage, {{7, h[7] | 0x02}})},
      {"the console: Left from NES is extended type 15", kImage, down(4) + "Left s",
       changed(kImage, {{7, h[7] | 0x03}, {13, 0x0F}})},
      {"an extended console type stepped", kExtended, down(4) + "Right s",
       changed(kExtended, {{13, 0x3B}})},
      {"extended to Vs. System keeps byte 13", kExtended, down(4) + "Left Left Left Left Left Left Left Left Left "
                                                                    "Left Left Left s",
       changed(kExtended, {{7, 0x09}})},
      {"the mapper typed in four digits", kImage, down(5) + "Enter 1 2 3 4 s",
       changed(kImage, {{6, 0x21}, {7, 0xD8}, {8, 0x54}})},
      {"the mapper: 4096 is out of range", kImage, down(5) + "Enter 4 0 9 6 s", h},
      {"the mapper: 4095 typed", kImage, down(5) + "Enter 4 0 9 5 s",
       changed(kImage, {{6, 0xF1}, {7, 0xF8}, {8, 0x5F}})},
      {"the mapper: Left from 0 is 4095", {.prg = 1, .chr = 1}, "Up Up Up Up Up Up Up Up Up Up Up Left s",
       changed({.prg = 1, .chr = 1}, {{6, 0xF0}, {7, 0xF8}, {8, 0x0F}})},
      {"the submapper typed", kImage, down(6) + "Enter 1 5 s", changed(kImage, {{8, 0xF1}})},
      {"the submapper: 16 is out of range", kImage, down(6) + "Enter 1 6 s", h},
      {"the submapper stepped", kImage, down(6) + "Left s", changed(kImage, {{8, 0x41}})},
      {"the timing", kImage, down(7) + "Right s", changed(kImage, {{12, 0x02}})},
      {"the timing: Enter steps on", kImage, down(7) + "Enter Enter Enter s", changed(kImage, {{12, 0x00}})},
      {"misc ROMs: one digit ends the entry", kImage, down(8) + "Enter 3 s", changed(kImage, {{14, 0x03}})},
      {"the expansion device typed", kImage, down(9) + "Enter 6 3 s", changed(kImage, {{15, 0x3F}})},
      {"the expansion device: Left twice", kImage, down(9) + "Left Left s", changed(kImage, {{15, 0x3F}})},
      {"PRG-RAM", kImage, down(10) + "Right s", changed(kImage, {{10, 0x08}})},
      {"PRG-NVRAM: Left from none is 2048kB", kImage, down(11) + "Left s", changed(kImage, {{10, 0xF7}})},
      {"CHR-RAM", kImage, down(12) + "Enter s", changed(kImage, {{11, 0x01}})},
      {"CHR-NVRAM", kImage, down(13) + "Right Right s", changed(kImage, {{11, 0x20}})},
      {"the Vs. fields take no key off a Vs. System", kImage, "Up Up Right Enter Down Left Enter s", h},
      {"the Vs. PPU", kVsImage, "Up Up Right s", changed(kVsImage, {{13, 0x53}})},
      {"the Vs. hardware", kVsImage, "Up Left s", changed(kVsImage, {{13, 0x42}})},
      {"the console made a Vs. System, then its PPU", kImage, down(4) + "Right Up Up Up Up Up Up Right s",
       changed(kImage, {{7, h[7] | 0x01}, {13, 0x01}})},
      {"R brings the header back as read", kImage, down(4) + "Right Down Enter 7 Enter R s", h},
      {"the page counts of a bare header: 1000 and 3839", kBare, "Enter 1 0 0 0 Down Enter 3 8 3 9 s",
       changed(kBare, {{4, 0xE8}, {5, 0xFF}, {9, 0xE3}})},
      {"a bare header: 3840 pages are out of range", kBare, "Enter 3 8 4 0 s", nes2Header(kBare)},
      {"a bare header: doubled to 2048 and no further", kBare, "Enter 1 0 2 4 Right Right s",
       changed(kBare, {{4, 0x00}, {9, 0x08}})},
  };
  // A new directory and run for each case keep one save from reaching the next.
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes image = makeNes2Image(c.shape);
    dir.write("GAME.NES", image);
    QuarvoRun run(dir.path());
    // The keys are queued before the run, which reads them as it goes; each script ends with s so
    // that the editor saves and returns.
    pressKeys(run.keys(), c.keys);
    // The status is 0 even where an entry was refused or nothing changed.
    EXPECT_EQ(0, run.run({"-e", "GAME"}));
    // Comparing the whole file also catches a changed length or a touched byte after the header.
    // Those bytes are taken from the image as written, not from the program.
    EXPECT_EQ(concat({c.header, slice(image, 16, image.size() - 16)}), dir.read("GAME.NES"));
  }
}

// The screen the editor shows while it waits after `keys`.
struct EditorScreen {
  // run is built from dir.path(), so dir must stay declared before it: members are initialised in
  // the order of their declaration.
  EditorScreen(const Nes2Shape& shape, const char* keys) : run(dir.path()) {
    dir.write("GAME.NES", makeNes2Image(shape));
    // The result is the index of the wait that follows these keys. With no keys it is 0, the start
    // screen; after two keys it is 2, since waits 0 and 1 took the keys.
    at = pressKeys(run.keys(), keys);
    // Esc is queued after the index is taken, so whatever it does to the editor comes later than
    // the screen under test.
    pressKeys(run.keys(), "Esc");
    run.run({"-e", "GAME"});
  }
  // at() throws if the editor stopped before reaching that wait, so the test fails instead of
  // reading past the screens.
  const ScreenModel& screen() const { return run.keyWaitScreens().at(at); }
  std::string row(int oneBased) const { return cp437ToUtf8(screen().rowText(oneBased - 1)); }
  // The blue cells of a row as first and last column, or {0, 0}.
  std::pair<int, int> blue(int oneBased) const {
    // Columns count from 1, so 0 can stand for no blue cell at all.
    int first = 0;
    int last = 0;
    for (int col = 1; col <= ScreenModel::kCols; ++col) {
      if (attrBackground(screen().cell(oneBased - 1, col - 1).attr) != kBlue) continue;
      if (first == 0) first = col;
      // Only the two ends are kept; a gap inside a bar would not show in the result.
      last = col;
    }
    return {first, last};
  }
  int fg(int r, int c) const { return attrForeground(screen().cell(r - 1, c - 1).attr); }

  TempDir dir;
  QuarvoRun run;
  std::size_t at = 0;
};

// The file size in row 3 is 16 header bytes, 32768 of PRG, 8192 of CHR and the one misc ROM byte:
// 40977. Mapper 0x123 shows as 291.
TEST(Nes2Editor, StartScreenFitsWithItsHelp) {
  EditorScreen editor(kImage, "");
  const char* const kRows[] = {
      "Quarvo v3.b   iNES ROM-imagetool for Linux terminals",
      "",
      "Filename: GAME.NES (40977 Bytes in size)",
      "",
      "16kB ROM pages   : 2 (32kB)",
      "8kB VROM pages   : 1 (8kB)",
      "512-Byte Trainer : No",
      "Battery RAM      : No",
      "Mirroring        : Vertical",
      "4-Screen Layout  : No",
      "Hardware Type    : Normal NES",
      "Mapper           :",
      "Nr  Chipset               Used in",
      "291 ???                   ???",
      "Submapper : 5       Timing : PAL           Misc ROMs : 1     Expansion : 1",
      "PRG-RAM : 8kB       PRG-NVRAM : none       CHR-RAM : none    CHR-NVRAM : none",
      "Vs. PPU : -               Vs. hardware : -",
      "",
      "[UP],[DOWN]: move through items   [LEFT],[RIGHT]: move through values",
      "[SPACE]/[TAB]: next item          [RETURN]: change value",
      "[S]ave and quit   [ESC]/[Q]uit without save   [R]estore original values",
  };
  for (int r = 1; r <= 21; ++r) EXPECT_EQ(kRows[r - 1], editor.row(r)) << "row " << r;
  // A stray line below the help would fail here.
  for (int r = 22; r <= 25; ++r) EXPECT_EQ("", editor.row(r)) << "row " << r;
  EXPECT_EQ(std::make_pair(1, 26), editor.blue(7)) << "it starts on the trainer";
}

// Bars are as wide as the longest value of their item, not the present one: PRG-RAM ends at column
// 16 because "PRG-RAM : 2048kB" has 16 characters, though "8kB" needs only 13.
TEST(Nes2Editor, HighlightBarsOfTheSharedRows) {
  const struct {
    const char* what;
    const char* keys;
    int row;
    std::pair<int, int> columns;
  } cases[] = {
      {"the console type, as wide as its longest name", "Down Down Down Down", 11, {1, 19 + 54}},
      {"the mapper line", "Down Down Down Down Down", 14, {1, 77}},
      {"the submapper", "Down Down Down Down Down Down", 15, {1, 14}},
      {"the timing", "Down Down Down Down Down Down Down", 15, {21, 41}},
      {"misc ROMs", "Down Down Down Down Down Down Down Down", 15, {44, 56}},
      {"the expansion device", "Down Down Down Down Down Down Down Down Down", 15, {62, 75}},
      {"PRG-RAM", "Down Down Down Down Down Down Down Down Down Down", 16, {1, 16}},
      {"CHR-NVRAM", "Up Up Up", 16, {62, 79}},
      {"the Vs. PPU", "Up Up", 17, {1, 23}},
      {"the Vs. hardware, the last item", "Up", 17, {27, 64}},
  };
  for (const auto& c : cases) {
    EditorScreen editor(kImage, c.keys);
    EXPECT_EQ(c.columns, editor.blue(c.row)) << c.what;
    // Rows 5 to 17 hold the items, and a bar left behind on another of them is an error. Rows 12
    // and 13 are exempt while the mapper is selected.
    for (int r = 5; r <= 17; ++r) {
      if (r != c.row && !(c.row == 14 && (r == 12 || r == 13))) {
        EXPECT_EQ(std::make_pair(0, 0), editor.blue(r)) << c.what << ", row " << r;
      }
    }
  }
}

// Whole rows are compared, so characters left over from a longer value would show: 7 pages after
// 3839, or "Normal NES" after a longer console name. An entry with all its digits ends by itself,
// so the Enter after 4 0 9 5 opens a new one.
TEST(Nes2Editor, ValuesShownAfterKeys) {
  const struct {
    const char* what;
    Nes2Shape shape;
    const char* keys;
    int row;
    const char* text;
  } cases[] = {
      {"the console stepped", kImage, "Down Down Down Down Right Right", 11, "Hardware Type    : PlayChoice-10"},
      {"... to an extended type", kImage, "Down Down Down Down Left Left Left Left Left Left", 11,
       "Hardware Type    : V.R. Technology VT369"},
      {"... back to a shorter name", kImage, "Down Down Down Down Left Right", 11, "Hardware Type    : Normal NES"},
      {"a Vs. System shows its fields", kImage, "Down Down Down Down Right", 17,
       "Vs. PPU : RP2C03/RC2C03   Vs. hardware : Unisystem"},
      {"... and hides them again", kImage, "Down Down Down Down Right Right", 17,
       "Vs. PPU : -               Vs. hardware : -"},
      {"the Vs. hardware stepped", kVsImage, "Up Right", 17,
       "Vs. PPU : RP2C04-0001     Vs. hardware : Dual/Bungeling Bay"},
      {"a mapper of four digits", kImage, "Down Down Down Down Down Enter 4 0 9 5", 14,
       "4095 ???                   ???"},
      {"... and of three", kImage, "Down Down Down Down Down Enter 4 0 9 5 Enter 1 0 0 Enter", 14,
       "100 Buggy Nesticle MMC3   games hacked for Nesticle"},
      {"the RAM sizes", kImage, "Up Up Up Up Up Up Right Down Left Left Left", 16,
       "PRG-RAM : 16kB      PRG-NVRAM : 512kB      CHR-RAM : none    CHR-NVRAM : none"},
      {"... 128 bytes", kImage, "Up Up Up Right", 16,
       "PRG-RAM : 8kB       PRG-NVRAM : none       CHR-RAM : none    CHR-NVRAM : 128B"},
      {"the expansion device typed", kImage, "Up Up Up Up Up Up Up Enter 4 2", 15,
       "Submapper : 5       Timing : PAL           Misc ROMs : 1     Expansion : 42"},
      {"a bare header's page counts", kBare, "Enter 3 8 3 9 Down Enter 1 0 0 0 Up", 5,
       "16kB ROM pages   : 3839 (61424kB)"},
      {"... VROM", kBare, "Enter 3 8 3 9 Down Enter 1 0 0 0 Up", 6, "8kB VROM pages   : 1000 (8000kB)"},
      {"... a shorter count leaves no trace", kBare, "Enter 3 8 3 9 Enter 7 Enter", 5, "16kB ROM pages   : 7 (112kB)"},
  };
  for (const auto& c : cases) {
    EditorScreen editor(c.shape, c.keys);
    EXPECT_EQ(c.text, editor.row(c.row)) << c.what;
  }
}

// One digit of a possible two leaves the entry open, so these screens show it half typed, the new
// digit already in place of the old value.
TEST(Nes2Editor, NumericEntriesOfTheSharedRows) {
  const struct {
    const char* what;
    const char* keys;
    int row;
    const char* text;
    int firstDigitColumn;
  } cases[] = {
      {"the submapper", "Down Down Down Down Down Down Enter 1", 15,
       "Submapper : 1       Timing : PAL           Misc ROMs : 1     Expansion : 1", 13},
      {"the expansion device", "Up Up Up Up Up Up Up Enter 6", 15,
       "Submapper : 5       Timing : PAL           Misc ROMs : 1     Expansion : 6", 74},
  };
  for (const auto& c : cases) {
    EditorScreen editor(kImage, c.keys);
    EXPECT_EQ(c.text, editor.row(c.row)) << c.what;
    // The digit's colour is checked at its own column: "Submapper : " fills columns 1 to 12, so
    // its digit stands at 13. The blue bar must stay behind it.
    EXPECT_EQ(kYellow, editor.fg(c.row, c.firstDigitColumn)) << c.what;
    EXPECT_EQ(kBlue, attrBackground(editor.screen().cell(c.row - 1, c.firstDigitColumn - 1).attr)) << c.what;
  }
}

}  // namespace
}  // namespace quarvo::testing
