// The program as a script runs it: output into a pipe, keys from a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "console/system_clock.h"
#include "console/system_console.h"
#include "support/quarvo_run.h"

extern char** environ;

namespace quarvo::testing {
namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs the real program in `dir` with `keys` as its standard input (a
// file, not a terminal; no keys: standard input closed) and its standard
// output in a pipe. A program that hangs is ended after 10 seconds.
Outcome runBinary(const TempDir& dir, const std::vector<std::string>& arguments,
                  const std::optional<std::string>& keys) {
  int out[2];
  EXPECT_EQ(0, ::pipe(out));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keys) {
    dir.writeText("keys.txt", *keys);
    posix_spawn_file_actions_addopen(&actions, 0, (dir / "keys.txt").c_str(), O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_addclose(&actions, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec timeout 10 \"$@\"", dir.path().string(),
                                   QUARVO_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(0, ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, args.data(), environ));
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  Outcome outcome;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, std::size_t(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

const std::string kTitleLines = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals\n\n";

// With the keys used up, the question is answered "n", echoed as if typed.
TEST(SystemConsole, APipeGetsThePlainTextAndQuestionsAnswerNoAtTheEnd) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1, .byte6Flags = 1}));
  const Outcome run = runBinary(dir, {"game"}, "");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kTitleLines +
                "Filename: GAME.NES (40976 Bytes in size)\n"
                "\n"
                "16kB ROM pages   : 2 (32kB)\n"
                "8kB VROM pages   : 1 (8kB)\n"
                "512-Byte Trainer : No\n"
                "Battery RAM      : No\n"
                "Mirroring        : Vertical\n"
                "4-Screen Layout  : No\n"
                "Hardware Type    : Normal NES\n"
                "Mapper           :\n"
                "Nr  Chipset               Used in\n"
                "1   Nintendo MMC1         many games\n"
                "\n"
                "Edit this header? (y/n) n\n",
            run.output);
}

// With standard input closed the first file opened must not become the
// keyboard: the questions are answered "n" and the image stays as it was.
TEST(SystemConsole, AClosedStandardInputAnswersNoAndReadsNoImageAsKeys) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 0, .reserved = Bytes(8, 'y'), .footer = Bytes(9, 'y')});
  dir.write("GAME.NES", image);
  const Outcome run = runBinary(dir, {"game"}, std::nullopt);
  EXPECT_EQ(0, run.status);
  EXPECT_NE(std::string::npos, run.output.find("Remove it? (y/n) n\n")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Truncate the file? (y/n) n\n")) << run.output;
  EXPECT_EQ(image, dir.read("GAME.NES"));
}

// A host name that CP437 cannot show goes into the transcript as itself.
TEST(SystemConsole, ATranscriptCarriesTheCharactersOfHostNames) {
  TempDir dir;
  dir.write("snow\xE2\x98\x83.nes", makeImage({}));  // "snow☃.nes"
  dir.write("caf\xE9.nes", makeImage({}));            // Latin-1: no UTF-8
  const Outcome run = runBinary(dir, {"-c:eq", "*.nes"}, "");
  EXPECT_EQ(0, run.status);
  EXPECT_NE(std::string::npos, run.output.find("\nFilename: SNOW☃.NES (24592 Bytes in size)\n")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("\nFilename: CAF?.NES (24592 Bytes in size)\n")) << run.output;
}

TEST(SystemConsole, WaitsForAKeyGoOnWhenTheKeysRunOut) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {{"no keys at all", ""}, {"a key that turns the page", "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Outcome run = runBinary(dir, {}, c.keys);
    EXPECT_EQ(2, run.status);
    EXPECT_TRUE(run.output.starts_with(kTitleLines + "Please read the documentation")) << run.output;
    // The hint went out at the wait; page 2 follows it on the next line.
    EXPECT_NE(std::string::npos, run.output.find("\n\nPress any key for more.\n" + kTitleLines + "Subcommands:\n"))
        << run.output;
    EXPECT_TRUE(run.output.ends_with("\nSubcommands can be combined, so something like -shfw is valid.\n"));
    EXPECT_EQ(std::string::npos, run.output.find('\x1b'));
  }
}

TEST(SystemConsole, TheScreenGoesToATerminalThatTakesEscapeSequencesAndKeysComeFromAnyTerminal) {
  const struct {
    const char* term;
    bool stdoutIsTerminal;
    bool stdinIsTerminal;
    ConsoleChoice chosen;
  } cases[] = {
      {"xterm-256color", true, true, {.screenOnTerminal = true, .keysFromTerminal = true}},
      {"linux", true, false, {.screenOnTerminal = true, .keysFromTerminal = false}},
      {"xterm", false, true, {.screenOnTerminal = false, .keysFromTerminal = true}},
      {"xterm", false, false, {.screenOnTerminal = false, .keysFromTerminal = false}},
      // A terminal that would show escape sequences as text: the transcript.
      {"dumb", true, true, {.screenOnTerminal = false, .keysFromTerminal = true}},
      {"", true, true, {.screenOnTerminal = false, .keysFromTerminal = true}},
      {nullptr, true, true, {.screenOnTerminal = false, .keysFromTerminal = true}},
      {nullptr, true, false, {.screenOnTerminal = false, .keysFromTerminal = false}},
      {"dumb", false, false, {.screenOnTerminal = false, .keysFromTerminal = false}},
      // Only that very name is dumb.
      {"dumb-emacs-ansi", true, true, {.screenOnTerminal = true, .keysFromTerminal = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + (c.stdoutIsTerminal ? " tty out" : " no tty out") +
                 (c.stdinIsTerminal ? " tty in" : " no tty in"));
    const ConsoleChoice chosen = chooseConsole(c.term, c.stdoutIsTerminal, c.stdinIsTerminal);
    EXPECT_EQ(c.chosen.screenOnTerminal, chosen.screenOnTerminal);
    EXPECT_EQ(c.chosen.keysFromTerminal, chosen.keysFromTerminal);
  }
}

TEST(SystemClock, GivesTheTimeOfDayInSeconds) {
  SystemClock clock;
  const double first = clock.secondsSinceMidnight();
  const double second = clock.secondsSinceMidnight();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 86401.0);
  // Later, or just past midnight.
  EXPECT_TRUE(second >= first || second < 1.0);
}

}  // namespace
}  // namespace quarvo::testing
