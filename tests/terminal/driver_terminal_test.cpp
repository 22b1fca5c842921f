// The driver's outcomes with the real binary in a real terminal (tmux): the
// exit status as the shell sees it, with the program's last row above the
// shell's prompt. (The usage pages, exit status 2, are in
// commands_terminal_test.cpp.)

#include <gtest/gtest.h>

#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

TEST(DriverInTerminal, ExitStatusOfEachKindOfRun) {
  QUARVO_SKIP_WITHOUT_TMUX();
  struct Case {
    const char* arguments;
    const char* lastText;
    int status;
  };
  const Case cases[] = {
      {"-ceq game", "1   Nintendo MMC1         many games", 0},
      {"-c roms/missing", "ROMS\\: Path not found!", 1},
      {"-c missing", "MISSING.NES: File not found!", 1},
      {"-c notanimage.txt", "NOTANIMAGE.TXT: No valid header found!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    QuarvoTerminal t;
    t.dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
    t.dir.writeText("NOTANIMAGE.TXT", "plain text, not an image\n");
    t.startProgram(c.arguments);
    const auto screen = t.waitForShellBelow(c.lastText);
    ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
    EXPECT_EQ("Quarvo v3.b   iNES ROM-imagetool for Linux terminals", screen->row(1));
    EXPECT_EQ(screen->findRow(c.lastText) + 1, screen->findRow(TmuxSession::kPrompt));
    const auto outcome = t.outcome();
    EXPECT_EQ(c.status, outcome.status);
    EXPECT_TRUE(outcome.modesRestored);
  }
}

}  // namespace
}  // namespace quarvo::testing
