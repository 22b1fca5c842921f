/*
 * Runs the program from a shell in a private tmux session and learns how it ended from files that
 * the shell writes. startProgram saves the terminal modes before the program starts; once the
 * prompt is back, outcome has the shell save the exit status and the modes again, then reads the
 * files from the temporary directory and compares them.
 */
#include "terminal/quarvo_terminal.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace quarvo::testing {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QuarvoTerminal::QuarvoTerminal(Options options)
    : tmux([&] {
        // dir is declared before tmux, so its path exists here, and the server is killed before
        // the directory goes.
        options.environment["QB"] = QUARVO_BINARY;
        return TmuxSession::Options{
            .cols = options.cols, .rows = options.rows, .directory = dir.path(), .environment = options.environment};
      }()) {}

void QuarvoTerminal::startProgram(const std::string& arguments) {
  if (!tmux.waitForPrompt()) {
    ADD_FAILURE() << "no shell prompt\n" << tmux.lastScreen().dump();
    return;
  }
  tmux.run("stty -g > modes.before; \"$QB\" " + arguments);
}

std::optional<TmuxSession::Screen> QuarvoTerminal::waitForShellBelow(const std::string& lastText) {
  return tmux.waitUntil([&](const TmuxSession::Screen& s) {
    const int last = s.findRow(lastText);
    const int prompt = s.findRow(TmuxSession::kPrompt);
    return last > 0 && prompt > last && s.cursorRow == prompt;
  });
}

int QuarvoTerminal::programPid() {
  const int shell = tmux.panePid();
  std::istringstream children(fileText("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                                       "/children"));
  // A lone child, "812 ", leaves more at -1, since extraction at end of input changes nothing;
  // "812 813 " sets it, and the result is -1.
  int pid = -1;
  int more = -1;
  children >> pid >> more;
  return more == -1 ? pid : -1;
}

QuarvoTerminal::Outcome QuarvoTerminal::outcome() {
  // The marker is typed in two pieces, so only the shell's output shows it whole.
  tmux.run("echo $? > status; stty -g > modes.after; echo outcome\"\"-noted");
  if (!tmux.waitForText("outcome-noted")) {
    ADD_FAILURE() << "the shell did not answer\n" << tmux.lastScreen().dump();
    return {};
  }
  Outcome outcome;
  const std::string status = fileText(dir / "status");
  if (!status.empty()) outcome.status = std::stoi(status);
  const std::string before = fileText(dir / "modes.before");
  outcome.modesRestored = !before.empty() && before == fileText(dir / "modes.after");
  return outcome;
}

}  // namespace quarvo::testing
