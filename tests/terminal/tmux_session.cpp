/*
 * Drives a tmux server through short-lived tmux client processes and turns their output into
 * screens that tests can query. Each session call goes through tmux(), which adds the session's
 * socket and configuration file and hands the command to runProgram. capture() parses the pane's
 * text and colours into cells and adds the cursor; the waits call it repeatedly and leave the
 * latest result in last_ for failure messages. The constructor must write the configuration before
 * its first tmux call, because that call starts the server.
 */
#include "terminal/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quarvo::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Runs a program (found on PATH) without a shell; its standard output.
// Standard error goes nowhere, stdin is /dev/null. -1 as status when it
// cannot be started.
std::string runProgram(const std::vector<std::string>& argv, int* status) {
  int out[2];
  // The read loop below ends when no write end is open, so the child must not keep the raw
  // descriptors. The copy that adddup2 puts on descriptor 1 stays open across the exec.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    if (status) *status = -1;
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A test run from inside tmux must not talk to the user's own server.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).starts_with("TMUX=")) continue;
    environment.emplace_back(*e);
  }
  // The pointers are taken after environment is complete: a vector that still grew would move its
  // strings and leave them dangling.
  std::vector<char*> env;
  for (auto& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's own write end is closed by now, or read would never report the end. Reading comes
  // before waitpid because a child with more output than the pipe holds would block and never
  // exit.
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  int waitStatus = 0;
  if (spawned == 0) ::waitpid(pid, &waitStatus, 0);
  // A child ended by a signal counts as -1 too, like one that never started.
  if (status) *status = spawned != 0 ? -1 : WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return output;
}

// One SGR sequence's parameters applied to the current colours.
void applySgr(const std::string& parameters, int& fg, int& bg) {
  std::vector<int> n;
  std::stringstream in(parameters);
  std::string field;
  while (std::getline(in, field, ';')) n.push_back(field.empty() ? 0 : std::stoi(field));
  // A sequence without parameters, ESC [ m, means a reset, the same as 0.
  if (n.empty()) n.push_back(0);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) fg = bg = -1;
    else if (p >= 30 && p <= 37) fg = p - 30;
    else if (p >= 90 && p <= 97) fg = p - 90 + 8;
    else if (p == 39) fg = -1;
    else if (p >= 40 && p <= 47) bg = p - 40;
    else if (p >= 100 && p <= 107) bg = p - 100 + 8;
    else if (p == 49) bg = -1;
    else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (p == 38 ? fg : bg) = n[i + 2];
      // Steps over the 5 and the colour number, which would otherwise be read as codes of their
      // own: the last 0 of "38;5;0" would reset both colours.
      i += 2;
    }
  }
}

// capture-pane -p -e: text with SGR sequences; the colours carry on from
// one line to the next.
std::vector<std::vector<TmuxSession::Cell>> parseCapture(const std::string& text) {
  std::vector<std::vector<TmuxSession::Cell>> rows(1);
  int fg = -1, bg = -1;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
    } else if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      // Sequences with another final byte are dropped. One cut off by the end of the text leaves
      // end at text.size(), so i passes it and the loop stops.
      if (end < text.size() && text[end] == 'm') applySgr(text.substr(i + 2, end - i - 2), fg, bg);
      i = end + 1;
    } else {
      // The first byte of a UTF-8 character tells its length: 0xE2, which begins the block glyphs,
      // gives 3. Each character becomes one cell, so a cell's index is its column less one.
      const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      rows.back().push_back(TmuxSession::Cell{text.substr(i, length), fg, bg});
      i += length;
    }
  }
  if (rows.back().empty()) rows.pop_back();  // after the last line end
  return rows;
}

std::string uniqueSocketName() {
  // The process id separates test programs running at the same time, the counter the sessions
  // within one of them.
  static std::atomic<int> counter{0};
  return "quarvo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::string TmuxSession::Screen::row(int row) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  std::string text;
  for (const Cell& cell : rows[row - 1]) text += cell.glyph;
  // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int TmuxSession::Screen::foreground(int row, int col) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return -1;
  const auto& cells = rows[row - 1];
  return col >= 1 && col <= static_cast<int>(cells.size()) ? cells[col - 1].fg : -1;
}

int TmuxSession::Screen::background(int row, int col) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return -1;
  const auto& cells = rows[row - 1];
  return col >= 1 && col <= static_cast<int>(cells.size()) ? cells[col - 1].bg : -1;
}

std::ostream& operator<<(std::ostream& out, const TmuxSession::Run& run) {
  return out << "{\"" << run.text << "\", " << run.fg << ", " << run.bg << "}";
}

std::vector<TmuxSession::Run> TmuxSession::Screen::runs(int row) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const auto& cells = rows[row - 1];
  std::size_t end = cells.size();
  while (end > 0 && cells[end - 1].glyph == " " && (cells[end - 1].bg == -1 || cells[end - 1].bg == ansi::kBlack)) {
    --end;
  }
  std::vector<Run> out;
  for (std::size_t i = 0; i < end; ++i) {
    const Cell& cell = cells[i];
    if (out.empty() || out.back().fg != cell.fg || out.back().bg != cell.bg) out.push_back({"", cell.fg, cell.bg});
    out.back().text += cell.glyph;
  }
  return out;
}

int TmuxSession::Screen::findRow(const std::string& text) const {
  // A text of blanks alone becomes "", which the last row already matches.
  const std::string needle = text.substr(0, text.find_last_not_of(' ') + 1);
  // Going upwards finds the newest prompt when older ones are still on the screen.
  for (int r = static_cast<int>(rows.size()); r >= 1; --r) {
    if (row(r).find(needle) != std::string::npos) return r;
  }
  return 0;
}

std::string TmuxSession::Screen::dump() const {
  std::string out;
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) out += std::to_string(r) + "|" + row(r) + "\n";
  out += "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorCol) + "\n";
  return out;
}

bool TmuxSession::available() {
  int status = 0;
  runProgram({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(Options options) : socketName_(uniqueSocketName()) {
  // The temporary stream closes at the end of the statement, so the file is complete before tmux
  // reads it.
  configFile_ = std::filesystem::temp_directory_path() / (socketName_ + ".conf");
  std::ofstream(configFile_) << "set -g status off\n"        // every row belongs to the pane
                                "set -g remain-on-exit on\n"  // a pane whose command ended can still be asked about
                                "set -g history-limit 0\n";
  std::vector<std::string> arguments = {"new-session", "-d", "-x", std::to_string(options.cols), "-y",
                                        std::to_string(options.rows), "-c", options.directory.string()};
  for (const auto& [name, value] : options.environment) {
    arguments.push_back("-e");
    arguments.push_back(name + "=" + value);
  }
  // ENV names no start-up file: the shell is the same on every machine.
  arguments.push_back(options.command.empty() ? "env PS1='" + std::string(kPrompt) + "' ENV= sh -i" : options.command);
  int status = 0;
  tmux(arguments, &status);
  if (status != 0) {
    ADD_FAILURE() << "tmux could not start: " << options.command;
    return;
  }
  // display-message ends its output with a line end, hence the "\n" in the comparison.
  const std::string size = tmux({"display-message", "-p", "#{pane_width}x#{pane_height}"});
  EXPECT_EQ(std::to_string(options.cols) + "x" + std::to_string(options.rows) + "\n", size);
}

TmuxSession::~TmuxSession() {
  // The configuration file goes after the last tmux call that names it. The error_code overload
  // keeps a failed removal from throwing out of the destructor.
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove(configFile_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments, int* status) {
  std::vector<std::string> argv = {"tmux", "-L", socketName_, "-f", configFile_.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProgram(argv, status);
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

// With -l tmux looks up no key names: "Enter" is typed as five letters here, while sendKeys
// presses the key.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", "0", "-l", text}); }

void TmuxSession::resize(int cols, int rows) {
  tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

int TmuxSession::panePid() {
  const std::string pid = tmux({"display-message", "-p", "-t", "0", "#{pane_pid}"});
  // stoi stops at the line end that follows the number.
  return pid.empty() ? -1 : std::stoi(pid);
}

void TmuxSession::run(const std::string& commandLine) {
  type(commandLine);
  sendKeys({"Enter"});
}

void TmuxSession::recordOutput(const std::filesystem::path& file) {
  // The pane's shell command quotes the path in single quotes, so the path must not contain one.
  // exec puts cat in the place of that shell.
  tmux({"pipe-pane", "-t", "0", "-o", "exec cat > '" + file.string() + "'"});
}

// pipe-pane without a command closes the pipe.
void TmuxSession::stopRecording() { tmux({"pipe-pane", "-t", "0"}); }

TmuxSession::Screen TmuxSession::capture() {
  Screen screen;
  screen.rows = parseCapture(tmux({"capture-pane", "-p", "-e", "-t", "0"}));
  // The cursor comes from a second tmux call, so a program still drawing may have moved on since
  // the rows were taken.
  const std::string cursor = tmux({"display-message", "-p", "-t", "0", "#{cursor_y} #{cursor_x}"});
  std::stringstream in(cursor);
  in >> screen.cursorRow >> screen.cursorCol;
  // tmux counts the cursor from 0, Screen from 1.
  ++screen.cursorRow;
  ++screen.cursorCol;
  return screen;
}

std::optional<TmuxSession::Screen> TmuxSession::waitUntil(const std::function<bool(const Screen&)>& done,
                                                          double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    // The capture comes before the deadline check, so done sees at least one screen even with
    // seconds at 0, and one more after the last sleep.
    last_ = capture();
    if (done(last_)) return last_;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::optional<TmuxSession::Screen> TmuxSession::waitForText(const std::string& text, double seconds) {
  return waitUntil([&](const Screen& screen) { return screen.findRow(text) != 0; }, seconds);
}

std::optional<TmuxSession::Screen> TmuxSession::waitForPrompt(double seconds) {
  return waitUntil(
      [](const Screen& screen) {
        // row() trims the prompt's final blank, so it is added back before comparing. The prompt
        // has 13 characters, which puts the cursor in column 14; a row with a command already
        // typed after the prompt does not match.
        const int row = screen.findRow(kPrompt);
        return row != 0 && screen.cursorRow == row && screen.row(row) + " " == kPrompt &&
               screen.cursorCol == static_cast<int>(std::string_view(kPrompt).size()) + 1;
      },
      seconds);
}

}  // namespace quarvo::testing
