// Every command of the real binary in a real terminal (tmux, 80x25): what the
// user sees, row by row and in the program's colours, as keys are typed, the
// files afterwards byte for byte, and the shell taking the terminal back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

using Runs = std::vector<TmuxSession::Run>;
using Screen = TmuxSession::Screen;

constexpr int kWhite = ansi::kBrightWhite;
constexpr int kRed = ansi::kLightRed;
constexpr int kYellow = ansi::kYellow;
constexpr int kBlack = ansi::kBlack;

// Plain text of the program: bright white on black.
TmuxSession::Run white(const std::string& text) { return {text, kWhite, kBlack}; }
TmuxSession::Run red(const std::string& text) { return {text, kRed, kBlack}; }
TmuxSession::Run yellow(const std::string& text) { return {text, kYellow, kBlack}; }

// A question row: the question, its tail "? (y/n) " with y and n in
// yellow, and the answer echoed ("" while it waits: the blank after the
// tail is then the row's last and not kept).
Runs questionRow(const std::string& question, const std::string& answer) {
  return {white(question + "? ("), yellow("y"), white("/"), yellow("n"), white(answer.empty() ? ")" : ") " + answer)};
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

Bytes concat(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// The files the program left, leaving out what the test's shell wrote.
std::vector<std::string> programFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.names();
  std::erase_if(names, [](const std::string& n) { return n.starts_with("modes.") || n == "status"; });
  return names;
}

// Waits for text to show; the test fails with the last screen when it does not.
std::optional<Screen> waitFor(QuarvoTerminal& t, const std::string& text) {
  auto screen = t.tmux.waitForText(text);
  if (!screen) ADD_FAILURE() << "no \"" << text << "\" on the screen\n" << t.tmux.lastScreen().dump();
  return screen;
}

// Ends the test's run: the shell's prompt below `lastText` (the screen, as
// the program left it, is returned), the exit status the shell saw, and the
// terminal back in the modes it had before, echoing what is typed.
std::optional<Screen> expectShellBack(QuarvoTerminal& t, const std::string& lastText, int status) {
  auto screen = t.waitForShellBelow(lastText);
  if (!screen) {
    ADD_FAILURE() << "no shell prompt below \"" << lastText << "\"\n" << t.tmux.lastScreen().dump();
    return screen;
  }
  const auto outcome = t.outcome();
  EXPECT_EQ(status, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_NE(0, t.tmux.lastScreen().findRow(std::string(TmuxSession::kPrompt) + "echo $? > status"))
      << "the command typed is not echoed\n" << t.tmux.lastScreen().dump();
  return screen;
}

TEST(CommandsInTerminal, CheckRemovesJunkTruncatesTheFooterAndKeepsABackup) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  // Mapper 0x41 with the VS Unisystem bit, a reserved bit, and junk in
  // bytes 8-15; a footer of 100 bytes.
  const Bytes body = slice(makeImage({.prgPages = 2, .chrPages = 1}), 16, 2 * 16384 + 8192);
  const Bytes footer(100, 0xEE);
  const Bytes header = {'N', 'E', 'S', 0x1A, 2, 1, 0x10, 0x43, 'J', 'U', 'N', 'K', 0, 0, 0, 0x7F};
  t.dir.write("GAME.NES", concat({header, body, footer}));
  t.startProgram("game");

  auto junk = waitFor(t, "Remove it? (y/n)");
  ASSERT_TRUE(junk);
  EXPECT_EQ(Runs{white("Quarvo v3.b   iNES ROM-imagetool for Linux terminals")}, junk->runs(1));
  EXPECT_EQ(Runs{white("Filename: GAME.NES (41076 Bytes in size)")}, junk->runs(3));
  EXPECT_EQ(Runs{white("Hardware Type    : VS Unisystem")}, junk->runs(11));
  EXPECT_EQ(Runs{white("65  Irem H3001            Aisenshi no Oshiete, Daiku no Gensan, Parman 2")}, junk->runs(14));
  EXPECT_EQ(Runs{red("Reserved space   :")}, junk->runs(16));
  EXPECT_EQ(Runs{red(".JUNK...⌂")}, junk->runs(17));  // bits 1-3 of byte 7, then bytes 8-15
  EXPECT_EQ(Runs{red("There is junk in the reserved space of the header!")}, junk->runs(19));
  EXPECT_EQ(questionRow("Remove it", ""), junk->runs(20));
  EXPECT_EQ(20, junk->cursorRow);
  EXPECT_EQ(18, junk->cursorCol);

  t.tmux.sendKeys({"y"});
  auto mapper = waitFor(t, "Change it? (y/n)");
  ASSERT_TRUE(mapper);
  EXPECT_EQ(questionRow("Remove it", "y"), mapper->runs(20));
  EXPECT_EQ(Runs{white("The junk has been removed!")}, mapper->runs(22));
  EXPECT_EQ(Runs{red("However, the Mapper-type may be incorrect.")}, mapper->runs(23));
  EXPECT_EQ(questionRow("Change it", ""), mapper->runs(24));

  t.tmux.sendKeys({"y"});
  auto truncate = waitFor(t, "Truncate the file? (y/n)");
  ASSERT_TRUE(truncate);
  // The screen has scrolled: the questions stand at its bottom.
  EXPECT_EQ(questionRow("Change it", "y"), truncate->runs(21));
  EXPECT_EQ(Runs{red("This file is 100 bytes longer than specified in the header,")}, truncate->runs(23));
  EXPECT_EQ(Runs{red("possibly this is a Footer you want to keep.")}, truncate->runs(24));
  EXPECT_EQ(questionRow("Truncate the file", ""), truncate->runs(25));
  EXPECT_EQ(25, truncate->cursorRow);
  EXPECT_EQ(26, truncate->cursorCol);

  t.tmux.sendKeys({"y"});
  ASSERT_TRUE(waitFor(t, "Edit this header? (y/n)"));
  t.tmux.sendKeys({"n"});
  auto end = expectShellBack(t, "Edit this header? (y/n) n", 0);
  ASSERT_TRUE(end);
  const int last = end->findRow("Edit this header? (y/n) n");
  EXPECT_EQ(questionRow("Edit this header", "n"), end->runs(last));
  EXPECT_EQ(questionRow("Truncate the file", "y"), end->runs(last - 2));
  EXPECT_EQ((Runs{{"quarvo-test$", -1, -1}}), end->runs(last + 1));  // in the shell's own colours

  // Junk and mapper nibble cleared in place first, so the backup has them
  // cleared too; the footer is gone only from the rebuilt image.
  const Bytes repaired = {'N', 'E', 'S', 0x1A, 2, 1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(concat({repaired, body}), t.dir.read("GAME.NES"));
  EXPECT_EQ(concat({repaired, body, footer}), t.dir.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), programFiles(t.dir));
}

}  // namespace
}  // namespace quarvo::testing
