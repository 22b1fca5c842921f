// Names as collections have them, in a real terminal (tmux, 80x25): a name
// with blanks quoted in the shell reaches the program as one name, and a
// name too long for the file line is shortened there, so that the editor's
// rows stay where they belong while keys are typed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

using Runs = std::vector<TmuxSession::Run>;
using Screen = TmuxSession::Screen;

TmuxSession::Run white(const std::string& text) { return {text, ansi::kBrightWhite, ansi::kBlack}; }
TmuxSession::Run highlight(const std::string& text) { return {text, ansi::kYellow, ansi::kBlue}; }
std::string bar(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

std::optional<Screen> waitFor(QuarvoTerminal& t, const std::string& text) {
  auto screen = t.tmux.waitForText(text);
  if (!screen) ADD_FAILURE() << "no \"" << text << "\" on the screen\n" << t.tmux.lastScreen().dump();
  return screen;
}

std::vector<std::string> programFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.names();
  std::erase_if(names, [](const std::string& n) { return n.starts_with("modes.") || n == "status"; });
  return names;
}

TEST(LongNamesInTerminal, AQuotedNameWithBlanksIsSplitUnderItsWholeName) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
  t.dir.write("Super Mario Bros. 3 (U).nes", image);
  t.dir.write("SUPER.NES", makeImage({.prgPages = 2}));
  t.startProgram("-s \"Super Mario Bros. 3 (U).nes\"");
  const auto screen = t.waitForShellBelow("SUPER MARIO BROS. 3 (U).NES succesfully split!");
  ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
  EXPECT_EQ(3, screen->findRow("succesfully split!"));
  const auto outcome = t.outcome();
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_EQ((std::vector<std::string>{"SUPER MARIO BROS. 3 (U).CHR", "SUPER MARIO BROS. 3 (U).HDR",
                                      "SUPER MARIO BROS. 3 (U).PRG", "SUPER.NES", "Super Mario Bros. 3 (U).nes"}),
            programFiles(t.dir));
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 16), t.dir.read("SUPER MARIO BROS. 3 (U).HDR"));
}

TEST(LongNamesInTerminal, TheSwitchAfterAQuotedName) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.dir.write("My Game (E).nes", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  t.startProgram("'my game (e)' -c:eq");
  const auto screen = t.waitForShellBelow("1   Nintendo MMC1         many games");
  ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
  EXPECT_EQ("Filename: MY GAME (E).NES (40976 Bytes in size)", screen->row(3));
  EXPECT_EQ(0, t.outcome().status);
}

// The issue's own case: each key's line is redrawn on its own row, the rows
// around it untouched, and what is saved is what was shown.
TEST(LongNamesInTerminal, TheEditorOfALongNameKeepsEveryLineOnItsRow) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const std::string name = "teenage_mutant_ninja_turtles_ii-the_arcade_game_u.nes";
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1});
  t.dir.write(name, image);
  t.startProgram("-e " + name);
  auto start = waitFor(t, "]estore original values");
  ASSERT_TRUE(start);
  const std::string fileLine = "Filename: TEENAGE_MUTANT_NINJA_T...I-THE_ARCADE_GAME_U.NES (40976 Bytes in size)";
  EXPECT_EQ(fileLine, start->row(3));
  EXPECT_EQ(Runs{white(fileLine)}, start->runs(3));
  EXPECT_EQ("", start->row(4));
  const std::vector<std::string> rows = {
      "16kB ROM pages   : 2 (32kB)",          "8kB VROM pages   : 1 (8kB)",
      "512-Byte Trainer : No",                "Battery RAM      : No",
      "Mirroring        : Horizontal",        "4-Screen Layout  : No",
      "Hardware Type    : Normal NES",        "Mapper           :",
      "Nr  Chipset               Used in",    "1   Nintendo MMC1         many games",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], start->row(static_cast<int>(i) + 5)) << i;

  const auto rowBecomes = [&](int row, const Runs& runs) {
    auto screen = t.tmux.waitUntil([&](const Screen& s) { return s.runs(row) == runs; });
    EXPECT_TRUE(screen) << "row " << row << "\n" << t.tmux.lastScreen().dump();
    return screen;
  };
  // Down to the mirroring, toggled; down to the four-screen flag, toggled.
  t.tmux.sendKeys({"Down", "Down", "Enter"});
  auto mirroring = rowBecomes(9, {highlight("Mirroring        : Vertical  ")});
  ASSERT_TRUE(mirroring);
  EXPECT_EQ("Battery RAM      : No", mirroring->row(8));
  EXPECT_EQ("4-Screen Layout  : No", mirroring->row(10));
  t.tmux.sendKeys({"Down", "Enter"});
  auto fourScreen = rowBecomes(10, {highlight("4-Screen Layout  : Yes")});
  ASSERT_TRUE(fourScreen);
  EXPECT_EQ("Mirroring        : Vertical", fourScreen->row(9));
  // The mapper stepped on, its block in its three rows.
  t.tmux.sendKeys({"Down", "Down", "Right"});
  auto mapper = rowBecomes(14, {highlight(bar("2   UNROM                 many older games, some hacked games, no VROM", 77))});
  ASSERT_TRUE(mapper) << t.tmux.lastScreen().dump();
  EXPECT_EQ(Runs{highlight("Mapper           :")}, mapper->runs(12));
  EXPECT_EQ("Hardware Type    : Normal NES", mapper->row(11));
  EXPECT_EQ(fileLine, mapper->row(3));
  EXPECT_EQ("8kB VROM pages   : 1 (8kB)", mapper->row(6));
  EXPECT_EQ("", mapper->row(15));

  t.tmux.sendKeys({"S"});
  const auto promptOnTop = [](const Screen& s) { return s.row(1) + " " == TmuxSession::kPrompt && s.cursorRow == 1; };
  ASSERT_TRUE(t.tmux.waitUntil(promptOnTop)) << t.tmux.lastScreen().dump();
  EXPECT_EQ(0, t.outcome().status);
  Bytes expected = image;
  expected[6] = 0x29;  // mapper low nibble 2, four-screen, vertical
  EXPECT_EQ(expected, t.dir.read(name));
}

}  // namespace
}  // namespace quarvo::testing
