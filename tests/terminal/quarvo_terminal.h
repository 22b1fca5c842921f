#pragma once
// The program in a real terminal, as a user runs it from a shell: a
// TmuxSession whose shell works in a temporary directory, with the program's
// path in $QB. It notes the terminal modes before the program runs and
// compares them afterwards.
//
//   QUARVO_SKIP_WITHOUT_TMUX();
//   QuarvoTerminal t({.rows = 24});
//   t.dir.write("GAME.NES", makeImage({}));
//   t.startProgram("-c:e game");
//   auto screen = t.waitForShellBelow("Used in");
//   ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
//   EXPECT_EQ(0, t.outcome().status);

#include <map>
#include <optional>
#include <string>

#include "support/quarvo_run.h"
#include "terminal/tmux_session.h"

namespace quarvo::testing {

class QuarvoTerminal {
 public:
  struct Options {
    int cols = 80;
    int rows = 25;
    // Added to the shell's environment (the program is $QB).
    std::map<std::string, std::string> environment;
  };

  // A terminal of the size asked for, its shell in a new temporary directory.
  QuarvoTerminal() : QuarvoTerminal(Options{}) {}
  explicit QuarvoTerminal(Options options);

  // Waits for the shell's prompt, notes the terminal modes, and starts the
  // program with arguments (shell words, e.g. "-c:q '*.nes'").
  void startProgram(const std::string& arguments);

  // Waits until the shell's prompt is back, below the row showing lastText,
  // with the cursor on it; nothing at the deadline.
  std::optional<TmuxSession::Screen> waitForShellBelow(const std::string& lastText);

  struct Outcome {
    int status = -1;             // the program's exit status as the shell saw it
    bool modesRestored = false;  // the terminal modes are as before the program
  };
  // The process id of the program the shell is running, or -1 when it runs
  // nothing (or more than one thing).
  int programPid();

  // REQUIRES: the shell is back (waitForShellBelow). Asks the shell for the
  // exit status and the modes; the shell's own output follows on the screen.
  Outcome outcome();

  TempDir dir;
  TmuxSession tmux;
};

// The whole text of a file ("" when it cannot be read).
std::string fileText(const std::filesystem::path& path);

}  // namespace quarvo::testing
