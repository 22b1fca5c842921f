// NES 2.0 images in a real terminal (tmux, 80x25): the check screen with its
// three more rows and its questions, and the editor with its help lines,
// all inside the 80x25 screen without scrolling; the files afterwards byte
// for byte.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

using Runs = std::vector<TmuxSession::Run>;
using Screen = TmuxSession::Screen;

TmuxSession::Run white(const std::string& text) { return {text, ansi::kBrightWhite, ansi::kBlack}; }
TmuxSession::Run red(const std::string& text) { return {text, ansi::kLightRed, ansi::kBlack}; }
TmuxSession::Run yellow(const std::string& text) { return {text, ansi::kYellow, ansi::kBlack}; }
TmuxSession::Run highlight(const std::string& text) { return {text, ansi::kYellow, ansi::kBlue}; }

// A question row: the question, "? (y/n)" with y and n in yellow, the answer.
Runs questionRow(const std::string& question, const std::string& answer) {
  return {white(question + "? ("), yellow("y"), white("/"), yellow("n"), white(answer.empty() ? ")" : ") " + answer)};
}

std::optional<Screen> waitFor(QuarvoTerminal& t, const std::string& text) {
  auto screen = t.tmux.waitForText(text);
  if (!screen) ADD_FAILURE() << "no \"" << text << "\" on the screen\n" << t.tmux.lastScreen().dump();
  return screen;
}

// The shell's prompt back below `lastText` ("" : on row 1 after a cleared
// screen), with the exit status and the terminal modes as they were.
void expectShellBack(QuarvoTerminal& t, const std::string& lastText, int status) {
  const auto promptOnTop = [](const Screen& s) { return s.row(1) + " " == TmuxSession::kPrompt && s.cursorRow == 1; };
  auto screen = lastText.empty() ? t.tmux.waitUntil(promptOnTop) : t.waitForShellBelow(lastText);
  ASSERT_TRUE(screen) << "no shell prompt below \"" << lastText << "\"\n" << t.tmux.lastScreen().dump();
  const auto outcome = t.outcome();
  EXPECT_EQ(status, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
}

std::vector<std::string> programFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.names();
  std::erase_if(names, [](const std::string& n) { return n.starts_with("modes.") || n == "status"; });
  return names;
}

const char* const kTitle = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

// A PlayChoice-10 image with a 12-bit mapper, its INST-ROM and PROM, and a
// footer beyond them: no junk question, the footer question, the edit
// question, all on the first screen. The cut keeps the header and the
// PlayChoice-10 data.
TEST(Nes2InTerminal, CheckScreenAndQuestionsFit) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes footer(100, 0xEE);
  const Nes2Shape shape{.prg = 2, .chr = 1, .mapper = 0x1F4, .submapper = 2, .byte6Flags = 0x02, .console = 2,
                        .byte10 = 0x70, .byte12 = 1, .following = concat({pattern(8192 + 32, 3), footer})};
  const Bytes image = makeNes2Image(shape);
  t.dir.write("GAME.NES", image);
  t.startProgram("game");

  auto truncate = waitFor(t, "Truncate the file? (y/n)");
  ASSERT_TRUE(truncate);
  const std::vector<std::string> rows = {
      kTitle,
      "",
      "Filename: GAME.NES (49300 Bytes in size)",
      "",
      "16kB ROM pages   : 2 (32kB)",
      "8kB VROM pages   : 1 (8kB)",
      "512-Byte Trainer : No",
      "Battery RAM      : Yes",
      "Mirroring        : Horizontal",
      "4-Screen Layout  : No",
      "Hardware Type    : PlayChoice-10",
      "Mapper           :",
      "Nr  Chipset               Used in",
      "500 ???                   ???",
      "Submapper : 2       Timing : PAL           Misc ROMs : 0     Expansion : 0",
      "PRG-RAM : none      PRG-NVRAM : 8kB        CHR-RAM : none    CHR-NVRAM : none",
      "Vs. PPU : -               Vs. hardware : -",
      "",
  };
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    const std::string& text = rows[static_cast<std::size_t>(r - 1)];
    EXPECT_EQ(text.empty() ? Runs{} : Runs{white(text)}, truncate->runs(r)) << "row " << r;
  }
  EXPECT_EQ(Runs{red("This file is 100 bytes longer than specified in the header,")}, truncate->runs(19));
  EXPECT_EQ(Runs{red("possibly this is a Footer you want to keep.")}, truncate->runs(20));
  EXPECT_EQ(questionRow("Truncate the file", ""), truncate->runs(21));
  EXPECT_EQ(21, truncate->cursorRow);

  t.tmux.sendKeys({"y"});
  auto edit = waitFor(t, "Edit this header? (y/n)");
  ASSERT_TRUE(edit);
  EXPECT_EQ(Runs{white(kTitle)}, edit->runs(1)) << "nothing scrolled";
  EXPECT_EQ(questionRow("Truncate the file", "y"), edit->runs(21));
  EXPECT_EQ(questionRow("Edit this header", ""), edit->runs(23));
  EXPECT_EQ(23, edit->cursorRow);

  t.tmux.sendKeys({"n"});
  expectShellBack(t, "Edit this header? (y/n) n", 0);
  EXPECT_EQ(slice(image, 0, image.size() - footer.size()), t.dir.read("GAME.NES"));
  EXPECT_EQ(image, t.dir.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), programFiles(t.dir));
}

// The editor's start screen with its help lines below the three more rows;
// the highlight moves into the shared rows, a choice steps, a Vs. field
// shows once the console is a Vs. System, a four-digit mapper is typed, and
// S writes just those bits.
TEST(Nes2InTerminal, EditorMovesThroughTheSharedRowsAndSaves) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Nes2Shape shape{.prg = 1, .chr = 1, .mapper = 4, .byte10 = 0x07, .byte14 = 1, .following = {1, 2, 3}};
  const Bytes image = makeNes2Image(shape);
  t.dir.write("GAME.NES", image);
  t.startProgram("-e game");
  auto start = waitFor(t, "]estore original values");
  ASSERT_TRUE(start);
  EXPECT_EQ(Runs{white("Submapper : 0       Timing : NTSC          Misc ROMs : 1     Expansion : 0")},
            start->runs(15));
  EXPECT_EQ(Runs{white("Vs. PPU : -               Vs. hardware : -")}, start->runs(17));
  EXPECT_EQ(Runs{}, start->runs(18));
  EXPECT_EQ((Runs{white("["), yellow("UP"), white("],["), yellow("DOWN"), white("]: move through items   ["),
                  yellow("LEFT"), white("],["), yellow("RIGHT"), white("]: move through values")}),
            start->runs(19));
  EXPECT_EQ((Runs{white("["), yellow("S"), white("]ave and quit   ["), yellow("ESC"), white("]/["), yellow("Q"),
                  white("]uit without save   ["), yellow("R"), white("]estore original values")}),
            start->runs(21));
  for (int r = 22; r <= 25; ++r) EXPECT_EQ("", start->row(r)) << "row " << r;

  const auto rowBecomes = [&](int row, const Runs& runs) {
    auto screen = t.tmux.waitUntil([&](const Screen& s) { return s.runs(row) == runs; });
    EXPECT_TRUE(screen) << "row " << row << "\n" << t.tmux.lastScreen().dump();
    return screen;
  };
  // From the trainer down to the timing, one step on.
  t.tmux.sendKeys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"});
  auto timing = rowBecomes(15, {white("Submapper : 0       "), highlight("Timing : PAL         "),
                                white("  Misc ROMs : 1     Expansion : 0")});
  ASSERT_TRUE(timing);

  // Up to the console: a Vs. System, and its fields show.
  t.tmux.sendKeys({"Up", "Up", "Up", "Right"});
  auto vs = rowBecomes(17, {white("Vs. PPU : RP2C03/RC2C03   Vs. hardware : Unisystem")});
  ASSERT_TRUE(vs);
  // The bar is as wide as the longest console name.
  EXPECT_EQ(Runs{highlight("Hardware Type    : VS Unisystem" + std::string(54 - 12, ' '))}, vs->runs(11));

  // The mapper in four digits: the entry ends by itself.
  t.tmux.sendKeys({"Down", "Enter"});
  t.tmux.type("2048");
  auto mapper = rowBecomes(14, {highlight("2048 ???                   ???" + std::string(47, ' '))});
  ASSERT_TRUE(mapper);

  t.tmux.sendKeys({"S"});
  expectShellBack(t, "", 0);
  Bytes expected = image;
  expected[6] = 0x00;  // mapper bits 0-3
  expected[7] = 0x09;  // bits 4-7 0, the mark, a Vs. System
  expected[8] = 0x08;  // bits 8-11
  expected[12] = 0x01; // PAL
  EXPECT_EQ(expected, t.dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, programFiles(t.dir));
}

}  // namespace
}  // namespace quarvo::testing
