// The console in a real terminal: the program run in tmux, its screen read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

const char* const kTitle = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

TEST(ConsoleInTerminal, HeaderDisplayAndQuestionStayWithTheShellPromptBelow) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  t.startProgram("game");
  auto question = t.tmux.waitForText("Edit this header? (y/n)");
  ASSERT_TRUE(question) << t.tmux.lastScreen().dump();
  EXPECT_EQ(16, question->findRow("Edit this header? (y/n)"));
  EXPECT_EQ(ansi::kYellow, question->foreground(16, 20));  // the y of the answers
  t.tmux.sendKeys({"n"});
  auto screen = t.waitForShellBelow("Edit this header? (y/n) n");
  ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
  EXPECT_EQ(kTitle, screen->row(1));
  EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", screen->row(3));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", screen->row(5));
  EXPECT_EQ("8kB VROM pages   : 1 (8kB)", screen->row(6));
  EXPECT_EQ("Nr  Chipset               Used in", screen->row(13));
  EXPECT_EQ("1   Nintendo MMC1         many games", screen->row(14));
  for (int row : {3, 5, 14}) {
    EXPECT_EQ(ansi::kBrightWhite, screen->foreground(row, 1)) << row;
    EXPECT_EQ(ansi::kBlack, screen->background(row, 1)) << row;
  }
  // The prompt follows on the row after the last one in use, in the
  // terminal's own colours, and typing is echoed again.
  EXPECT_EQ(17, screen->findRow(TmuxSession::kPrompt));
  EXPECT_EQ(-1, screen->foreground(17, 1));
  EXPECT_EQ(-1, screen->background(17, 1));
  // Typing shows again: echo is back on.
  t.tmux.type("true");
  EXPECT_TRUE(t.tmux.waitForText(std::string(TmuxSession::kPrompt) + "true")) << t.tmux.lastScreen().dump();
  t.tmux.sendKeys({"Enter"});
  const auto outcome = t.outcome();
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
}

TEST(ConsoleInTerminal, CtrlCEndsTheProgramAndGivesTheTerminalBack) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.startProgram("");
  ASSERT_TRUE(t.tmux.waitForText("Press any key for more.")) << t.tmux.lastScreen().dump();
  t.tmux.sendKeys({"C-c"});
  auto screen = t.waitForShellBelow("Press any key for more.");
  ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
  // The screen stays; the cursor went to the row below it, where shells add
  // a line end of their own after a job that a signal ended.
  EXPECT_EQ(kTitle, screen->row(1));
  EXPECT_EQ("", screen->row(20));
  EXPECT_GE(screen->findRow(TmuxSession::kPrompt), 20);
  EXPECT_LE(screen->findRow(TmuxSession::kPrompt), 21);
  const auto outcome = t.outcome();
  EXPECT_EQ(130, outcome.status);  // ended by SIGINT, as shells report it
  EXPECT_TRUE(outcome.modesRestored);
}

TEST(ConsoleInTerminal, TerminatingSignalsGiveTheTerminalBack) {
  QUARVO_SKIP_WITHOUT_TMUX();
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    QuarvoTerminal t;
    t.startProgram("");
    ASSERT_TRUE(t.tmux.waitForText("Press any key for more.")) << t.tmux.lastScreen().dump();
    const int pid = t.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(0, ::kill(pid, signal));
    auto screen = t.waitForShellBelow("Press any key for more.");
    ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
    EXPECT_EQ(kTitle, screen->row(1));
    const auto outcome = t.outcome();
    EXPECT_EQ(128 + signal, outcome.status);
    EXPECT_TRUE(outcome.modesRestored);
  }
}

TEST(ConsoleInTerminal, SuspendAndResizeGiveBackAndRedrawTheScreen) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.startProgram("");
  ASSERT_TRUE(t.tmux.waitForText("Press any key for more.")) << t.tmux.lastScreen().dump();
  const auto wholeFirstPage = [](const TmuxSession::Screen& s) {
    return s.row(1) == kTitle && s.findRow("Press any key for more.") == 19 && s.findRow("modes") == 0 &&
           s.cursorRow == 19 && s.cursorCol == 24;
  };

  // Ctrl-Z: the shell gets the terminal in its own modes; fg: the program
  // takes it back and draws its screen again over what the shell wrote.
  t.tmux.sendKeys({"C-z"});
  ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
  t.tmux.run("stty -g > modes.suspended; fg");
  ASSERT_TRUE(t.tmux.waitUntil(wholeFirstPage)) << t.tmux.lastScreen().dump();
  EXPECT_EQ(fileText(t.dir / "modes.before"), fileText(t.dir / "modes.suspended"));

  // Smaller: the rows around the cursor; larger again: the whole screen.
  t.tmux.resize(80, 12);
  ASSERT_TRUE(t.tmux.waitUntil([](const TmuxSession::Screen& s) {
    return s.row(12) == "Press any key for more." && s.cursorRow == 12;
  })) << t.tmux.lastScreen().dump();
  t.tmux.resize(80, 25);
  ASSERT_TRUE(t.tmux.waitUntil(wholeFirstPage)) << t.tmux.lastScreen().dump();

  // Still in raw mode: one key turns the page.
  t.tmux.sendKeys({"x"});
  ASSERT_TRUE(t.waitForShellBelow("Subcommands can be combined")) << t.tmux.lastScreen().dump();
  const auto outcome = t.outcome();
  EXPECT_EQ(2, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
}

// Keys as the PC keyboard gives them, in the header editor: arrows, Esc
// alone, and letters whatever Ctrl or Alt (Ctrl-S arrives as a key: flow
// control is off).
TEST(ConsoleInTerminal, EditorKeysFromTheTerminal) {
  QUARVO_SKIP_WITHOUT_TMUX();
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::uint8_t byte6;  // afterwards; the image starts mapper 1, vertical
    const char* lastText;
  };
  const Case cases[] = {
      {"Down twice to the mirroring, Right flips it, Ctrl-S saves", {"Down", "Down", "Right", "C-s"}, 0x10, ""},
      {"Up wraps to the mapper, Right counts up, Alt-S saves", {"Up", "Right", "M-s"}, 0x21, ""},
      {"Esc leaves without saving", {"Right", "Escape"}, 0x11, "Program aborted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuarvoTerminal t;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .mapper = 1, .byte6Flags = 1});
    t.dir.write("GAME.NES", image);
    t.startProgram("-e game");
    ASSERT_TRUE(t.tmux.waitForText("[S]ave and quit")) << t.tmux.lastScreen().dump();
    t.tmux.sendKeys(c.keys);
    // A save leaves a cleared screen, the prompt at its top.
    const auto end = *c.lastText ? t.waitForShellBelow(c.lastText) : t.tmux.waitForPrompt();
    ASSERT_TRUE(end) << t.tmux.lastScreen().dump();
    Bytes expected = image;
    expected[6] = c.byte6;
    EXPECT_EQ(expected, t.dir.read("GAME.NES"));
  }
}

// Host names that CP437 cannot show: a character the terminal draws in one
// column as itself, a wide one as "?", so that the rest of the row stays in
// its columns.
TEST(ConsoleInTerminal, HostNamesShowTheirOwnCharacters) {
  QUARVO_SKIP_WITHOUT_TMUX();
  const struct {
    std::string hostName;
    std::string shown;
    std::size_t columns;
  } cases[] = {{"snow☃.nes", "SNOW☃.NES", 9}, {"日本.nes", "??.NES", 6}, {"caf\xE9.nes", "CAF?.NES", 8}};
  for (const auto& [hostName, shown, columns] : cases) {
    SCOPED_TRACE(shown);
    QuarvoTerminal t;
    t.dir.write(hostName, makeImage({}));
    t.startProgram("-c:eq '*.nes'");
    auto screen = t.waitForShellBelow("Filename: ");
    ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
    const int row = screen->findRow("Filename: ");
    EXPECT_EQ("Filename: " + shown + " (24592 Bytes in size)", screen->row(row));
    ASSERT_GT(screen->rows[row - 1].size(), 11 + columns);
    EXPECT_EQ("(", screen->rows[row - 1][11 + columns].glyph);  // one cell a character
    EXPECT_EQ(0, t.outcome().status);
  }
}

// A terminal that cannot take escape sequences gets the screen as plain
// lines, as a pipe does, and its keys are read as keys still: a question is
// answered by one key press, without Enter, and raw mode ends with the program.
TEST(ConsoleInTerminal, ADumbTerminalGetsPlainLinesAndItsKeysAreTaken) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes image = makeImage({.reserved = {0, 'J', 'U', 'N', 'K', 0, 0, 0}});
  t.dir.write("GAME.NES", image);
  ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
  const auto log = t.dir / "output.log";
  t.tmux.recordOutput(log);
  t.tmux.run("stty -g > modes.before; TERM=dumb \"$QB\" -c game");
  auto question = t.tmux.waitForText("Remove it? (y/n)");
  ASSERT_TRUE(question) << t.tmux.lastScreen().dump();
  const int row = question->findRow("Remove it? (y/n)");
  EXPECT_EQ("There is junk in the reserved space of the header!", question->row(row - 1));
  EXPECT_EQ(-1, question->foreground(row, 1));  // no colours: the terminal's own
  EXPECT_EQ(row, question->cursorRow);
  EXPECT_EQ(18, question->cursorCol);  // after the question and its blank
  t.tmux.sendKeys({"y"});
  ASSERT_TRUE(t.tmux.waitForText("Edit this header? (y/n)")) << t.tmux.lastScreen().dump();
  t.tmux.sendKeys({"n"});
  auto end = t.waitForShellBelow("Edit this header? (y/n) n");
  ASSERT_TRUE(end) << t.tmux.lastScreen().dump();
  EXPECT_NE(0, end->findRow("Remove it? (y/n) y"));
  EXPECT_NE(0, end->findRow("The junk has been removed!"));
  const int title = end->findRow(kTitle);
  ASSERT_NE(0, title);
  EXPECT_EQ("Filename: GAME.NES (24592 Bytes in size)", end->row(title + 2));
  EXPECT_EQ(-1, end->foreground(title + 2, 1));
  // The answer was taken: the junk is gone.
  Bytes clean = image;
  std::fill(clean.begin() + 7, clean.begin() + 16, 0);
  EXPECT_EQ(clean, t.dir.read("GAME.NES"));

  ASSERT_TRUE(t.tmux.waitUntil([&](const TmuxSession::Screen&) {
    return fileText(log).find("Edit this header? (y/n) n") != std::string::npos;
  })) << fileText(log);
  t.tmux.stopRecording();
  const std::string written = fileText(log);
  EXPECT_EQ(std::string::npos, written.find('\x1b')) << written;
  const auto outcome = t.outcome();
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
}

// Without TERM the same; Ctrl-C at a wait gives the terminal back, still
// without an escape sequence.
TEST(ConsoleInTerminal, WithoutTermCtrlCGivesTheTerminalBackWithoutEscapeSequences) {
  QUARVO_SKIP_WITHOUT_TMUX();
  for (const char* environment : {"env -u TERM", "TERM="}) {
    SCOPED_TRACE(environment);
    QuarvoTerminal t;
    ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
    const auto log = t.dir / "output.log";
    t.tmux.recordOutput(log);
    t.tmux.run(std::string("stty -g > modes.before; ") + environment + " \"$QB\"");
    auto page1 = t.tmux.waitForText("Press any key for more.");
    ASSERT_TRUE(page1) << t.tmux.lastScreen().dump();
    EXPECT_NE(0, page1->findRow(kTitle));
    t.tmux.sendKeys({"C-c"});
    ASSERT_TRUE(t.waitForShellBelow("Press any key for more.")) << t.tmux.lastScreen().dump();
    t.tmux.stopRecording();
    const std::string written = fileText(log);
    EXPECT_NE(std::string::npos, written.find("Press any key for more.")) << written;
    EXPECT_EQ(std::string::npos, written.find('\x1b')) << written;
    const auto outcome = t.outcome();
    EXPECT_EQ(130, outcome.status);
    EXPECT_TRUE(outcome.modesRestored);
  }
}

// A terminal with fewer rows than the screen shows the rows around the
// cursor while the program waits, and the last ones at the end.
TEST(ConsoleInTerminal, ATerminalOfTwelveRowsFollowsTheCursor) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t({.rows = 12});
  t.startProgram("");
  auto page1 = t.tmux.waitForText("Press any key for more.");
  ASSERT_TRUE(page1) << t.tmux.lastScreen().dump();
  // Screen rows 8..19 on the terminal's 12, the cursor after the hint.
  EXPECT_EQ(0, page1->findRow(kTitle));
  EXPECT_EQ("Wildcards (* and ?) are supported in the filename and even in the last", page1->row(9 - 7));
  EXPECT_EQ("-s   Split .NES file.", page1->row(17 - 7));
  EXPECT_EQ("Press any key for more.", page1->row(12));
  EXPECT_EQ(12, page1->cursorRow);
  EXPECT_EQ(24, page1->cursorCol);
  t.tmux.sendKeys({"Enter"});
  auto page2 = t.waitForShellBelow("Subcommands can be combined");
  ASSERT_TRUE(page2) << t.tmux.lastScreen().dump();
  // Screen rows 9..20: the last text on 11, the prompt on the row below.
  EXPECT_EQ("Subcommands can be combined, so something like -shfw is valid.", page2->row(11));
  EXPECT_EQ("General Subcommands:", page2->row(14 - 8));
  EXPECT_EQ(12, page2->findRow(TmuxSession::kPrompt));
}

// A terminal one row short: while the check asks its questions at the
// bottom of a screen that has scrolled, the terminal shows the 24 rows down
// to the cursor; at the end the prompt follows on its last row.
TEST(ConsoleInTerminal, ATerminalOfTwentyFourRowsShowsTheRowsAroundTheCursor) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t({.rows = 24});
  t.dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1,
                                     .reserved = {0, 'J', 'U', 'N', 'K', 0, 0, 0},
                                     .footer = Bytes(25, 'F')}));
  t.startProgram("game");
  ASSERT_TRUE(t.tmux.waitForText("Remove it? (y/n)")) << t.tmux.lastScreen().dump();
  t.tmux.sendKeys({"y"});
  auto question = t.tmux.waitForText("Truncate the file? (y/n)");
  ASSERT_TRUE(question) << t.tmux.lastScreen().dump();
  EXPECT_EQ("Truncate the file? (y/n)", question->row(24));
  EXPECT_EQ("possibly this is a Footer you want to keep.", question->row(23));
  EXPECT_EQ(24, question->cursorRow);
  EXPECT_EQ(26, question->cursorCol);
  EXPECT_EQ("Filename: GAME.NES (41001 Bytes in size)", question->row(1));  // the screen's row 2
  EXPECT_EQ(0, question->findRow(kTitle));

  t.tmux.sendKeys({"n"});
  ASSERT_TRUE(t.tmux.waitForText("Edit this header? (y/n)")) << t.tmux.lastScreen().dump();
  t.tmux.sendKeys({"n"});
  auto end = t.waitForShellBelow("Edit this header? (y/n) n");
  ASSERT_TRUE(end) << t.tmux.lastScreen().dump();
  EXPECT_EQ(23, end->findRow("Edit this header? (y/n) n"));
  EXPECT_EQ(24, end->findRow(TmuxSession::kPrompt));
  EXPECT_TRUE(t.outcome().modesRestored);
}

}  // namespace
}  // namespace quarvo::testing
