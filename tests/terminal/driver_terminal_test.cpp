// The driver's flows with the real binary in a real terminal (tmux): the
// usage pages with a key between them, a header display, and the exit status
// as a shell sees it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One tmux server of its own with an 80x25 window that runs one command
// line of the shell in `directory`.
class TmuxRun {
 public:
  TmuxRun(const TempDir& dir, const std::string& arguments) : dir_(dir) {
    socket_ = "quarvo-driver-" + std::to_string(::getpid()) + "-" + std::to_string(++runs_);
    // When the program is done the shell reports its exit status, signals
    // the test and keeps the pane open until the server is killed.
    const std::string script = std::string(QUARVO_BINARY) + " " + arguments + "; echo EXIT=$?; " + tmux() +
                               " wait-for -S done; while read never; do :; done";
    started_ = std::system((tmux() + " new-session -d -x 80 -y 25 -c " + quoted(dir.path().string()) + " " +
                            quoted(script) + " >/dev/null 2>&1")
                               .c_str()) == 0;
  }
  ~TmuxRun() { std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }

  bool started() const { return started_; }
  void sendKeys(const std::string& keys) { std::system((tmux() + " send-keys " + keys).c_str()); }
  // Blocks until the program has ended (tmux wakes the test; no polling).
  bool waitForEnd() { return std::system(("timeout 30 " + tmux() + " wait-for done").c_str()) == 0; }
  // The pane with its scrollback, one line per row.
  std::string pane() {
    const std::string file = (dir_ / "pane.txt").string();
    std::system((tmux() + " capture-pane -p -S - > " + quoted(file)).c_str());
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }

  static inline int runs_ = 0;
  const TempDir& dir_;
  std::string socket_;
  bool started_ = false;
};

bool tmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TEST(DriverInTerminal, UsagePagesWaitForAKey) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxRun run(dir, "");
  ASSERT_TRUE(run.started());
  run.sendKeys("x Enter");
  ASSERT_TRUE(run.waitForEnd());
  const std::string pane = run.pane();
  EXPECT_NE(std::string::npos, pane.find("Subcommands can be combined, so something like -shfw is valid."));
  EXPECT_NE(std::string::npos, pane.find("   q   Automatically answer \"no\" to all questions."));
  EXPECT_NE(std::string::npos, pane.find("EXIT=2"));
}

TEST(DriverInTerminal, HeaderDisplayAndExitStatus) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  TmuxRun run(dir, "-ceq game");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForEnd());
  const std::string pane = run.pane();
  for (const char* line : {"Quarvo v3.b   iNES ROM-imagetool", "Filename: GAME.NES (40976 Bytes in size)",
                           "16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 1 (8kB)",
                           "Nr  Chipset               Used in", "1   Nintendo MMC1         many games", "EXIT=0"}) {
    EXPECT_NE(std::string::npos, pane.find(line)) << line << "\n" << pane;
  }
}

TEST(DriverInTerminal, MissingFileExitsWithOne) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxRun run(dir, "-c roms/missing");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForEnd());
  const std::string pane = run.pane();
  EXPECT_NE(std::string::npos, pane.find("ROMS\\: Path not found!")) << pane;
  EXPECT_NE(std::string::npos, pane.find("EXIT=1")) << pane;
}

}  // namespace
}  // namespace quarvo::testing
