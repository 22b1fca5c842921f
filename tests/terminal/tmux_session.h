#pragma once
// A real terminal for end-to-end tests: a tmux server of the test's own
// (tmux -L <unique name>) with one pane of an exact size, running a shell
// command. Tests type keys into it and read its screen back, characters and
// colours, waiting for the program with a bounded deadline.
//
//   QUARVO_SKIP_WITHOUT_TMUX();
//   TmuxSession tmux({.directory = dir.path(), .environment = {{"QB", QUARVO_BINARY}}});
//   tmux.run("\"$QB\"");
//   auto screen = tmux.waitForText("Press any key for more.");
//   ASSERT_TRUE(screen) << tmux.lastScreen().dump();
//   EXPECT_EQ(15, screen->foreground(1, 1));
//   tmux.sendKeys({"Escape"});
//
// By default the pane runs an interactive POSIX shell whose prompt is
// kPrompt: commands are typed into it, and the prompt shows where the shell
// took over again after a program ended. When the pane's own command ends,
// tmux keeps the pane but not what it showed.
//
// Colours are ANSI colour numbers 0-15 (8-15 the bright ones; a PC palette
// colour has its red and blue bits swapped: PC 1 blue is ANSI 4), or -1 for
// the terminal's default colour.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarvo::testing {

// The program's colours as tmux reports them (ANSI numbers).
namespace ansi {
constexpr int kBlack = 0;        // PC 0
constexpr int kBlue = 4;         // PC 1
constexpr int kLightGrey = 7;    // PC 7
constexpr int kLightRed = 9;     // PC 12
constexpr int kYellow = 11;      // PC 14
constexpr int kBrightWhite = 15; // PC 15
}  // namespace ansi

#define QUARVO_SKIP_WITHOUT_TMUX() \
  if (!::quarvo::testing::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed"

class TmuxSession {
 public:
  static constexpr const char* kPrompt = "quarvo-test$ ";

  struct Options {
    // The pane's command, a shell command line; empty: a shell with kPrompt.
    std::string command;
    int cols = 80;
    int rows = 25;
    // The pane's current directory.
    std::filesystem::path directory = std::filesystem::current_path();
    // Variables added to the pane's environment.
    std::map<std::string, std::string> environment;
  };

  struct Cell {
    std::string glyph = " ";  // one character, UTF-8
    int fg = -1;
    int bg = -1;
  };

  // A stretch of a row in one pair of colours.
  struct Run {
    std::string text;
    int fg = -1;
    int bg = -1;
    bool operator==(const Run&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Run& run);
  };

  // The pane as captured: rows of cells, each as long as its text (trailing
  // blanks are not kept by tmux), and the cursor.
  struct Screen {
    std::vector<std::vector<Cell>> rows;
    int cursorRow = 0;  // 1-based
    int cursorCol = 0;  // 1-based

    // The text of a 1-based row, trailing blanks trimmed; "" beyond the end.
    std::string row(int row) const;
    // Colours of a 1-based cell; -1 (default) for a cell beyond its row's text.
    int foreground(int row, int col) const;
    int background(int row, int col) const;
    // A 1-based row as stretches of equal colours, from column 1 to its last
    // cell that is not a blank on black or on the default background (a
    // blank on blue is kept: it is a highlight bar); {} beyond the end.
    std::vector<Run> runs(int row) const;
    // The 1-based row whose text contains `text` (its trailing blanks
    // aside, as rows keep none), searching from the bottom; 0 if none.
    int findRow(const std::string& text) const;
    // Every row, numbered, for failure messages.
    std::string dump() const;
  };

  // True when the tmux program can be run here.
  static bool available();

  // Starts the server and the pane; the test fails when tmux cannot start
  // it or the pane does not get exactly the size asked for.
  explicit TmuxSession(Options options);
  // Kills the server and everything running in it.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Presses keys by tmux's names: "Enter", "Escape", "Up", "C-c", "F1", or a
  // single character such as "y".
  void sendKeys(const std::vector<std::string>& keys);
  // Types text literally, character by character.
  void type(const std::string& text);
  // Gives the pane a new size, as a user dragging the window's edge does
  // (the program in it gets SIGWINCH).
  void resize(int cols, int rows);
  // The process id of the pane's command (the shell).
  int panePid();
  // Types a command line into the shell and presses Enter. REQUIRES: the
  // shell's prompt is showing (waitForPrompt).
  void run(const std::string& commandLine);

  // From now on, every byte that the programs in the pane write to it goes,
  // as it is (before the terminal acts on it), into `file` too, until
  // stopRecording(). The copy may lag a little behind the screen.
  void recordOutput(const std::filesystem::path& file);
  void stopRecording();

  // The pane's screen now.
  Screen capture();
  // Captures until `done` holds for the screen; nothing when the deadline
  // passes first (the test then reports the last screen it saw).
  std::optional<Screen> waitUntil(const std::function<bool(const Screen&)>& done, double seconds = 10);
  // Waits until some row contains text.
  std::optional<Screen> waitForText(const std::string& text, double seconds = 10);

  // Waits until the shell's prompt is showing, with the cursor right after it.
  std::optional<Screen> waitForPrompt(double seconds = 10);

  // The last screen that a wait saw, for failure messages.
  const Screen& lastScreen() const { return last_; }

 private:
  // Runs tmux on this session's server; its standard output.
  std::string tmux(const std::vector<std::string>& arguments, int* status = nullptr);

  std::string socketName_;
  std::filesystem::path configFile_;
  Screen last_;
};

}  // namespace quarvo::testing
