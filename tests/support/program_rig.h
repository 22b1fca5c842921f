#pragma once
// What the program, or a piece of it, talks to in a test: a virtual clock,
// scripted keys, a console on a display, a file system and the built-in
// command interpreter carrying out the commands on it, each command
// recorded. QuarvoRun (the whole program), SessionRig (the pieces below it)
// and the rewriter's bench are each one of these with a display of their own.
//
// The file system is the host's files of a directory, or one the test
// brings (a MemoryFileSystem, so that nothing touches the disk); a test may
// then put another in its place, a decorator around the first one, say.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/display.h"
#include "console/progress_line.h"
#include "console/standard_streams.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "host/builtin_interpreter.h"
#include "host/command_interpreter.h"
#include "host/file_system.h"
#include "host/posix_file_system.h"

namespace quarvo::testing {

// What the command interpreter was asked to run, in order.
class RecordingInterpreter final : public CommandInterpreter {
 public:
  explicit RecordingInterpreter(CommandInterpreter& inner) : inner_(&inner) {}
  void run(const Command& command) override {
    texts.push_back(command.text);
    inner_->run(command);
  }
  // Hands the commands to another interpreter from now on.
  void forwardTo(CommandInterpreter& inner) { inner_ = &inner; }
  std::vector<std::string> texts;

 private:
  CommandInterpreter* inner_;
};

class ProgramRig {
 public:
  // Which files the rig works on.
  struct Files {
    // The host's files, `directory` the current one; drive letters without
    // a root of their own stand for the host root.
    static Files inDirectory(const std::filesystem::path& directory, std::map<char, std::string> driveRoots = {}) {
      return Files{directory, std::move(driveRoots), nullptr};
    }
    // A file system the test brings; it must outlive the rig.
    static Files on(FileSystem& fs) { return Files{{}, {}, &fs}; }

    std::filesystem::path directory;
    std::map<char, std::string> driveRoots;
    FileSystem* fs = nullptr;
  };

  // `display` must outlive the rig. With `interpreter` the commands go to it
  // instead of the built-in one (it must outlive the rig).
  ProgramRig(Display& display, Files files, CommandInterpreter* interpreter = nullptr);
  ProgramRig(const ProgramRig&) = delete;
  ProgramRig& operator=(const ProgramRig&) = delete;

  VirtualClock clock;
  ScriptKeyboard keys{clock};
  Console console;
  // Standard output and error of the runs (the listing's rows, its messages).
  CapturedStreams streams;

  // The file system the rig was made on.
  FileSystem& hostFileSystem() { return *host_; }
  // The one the program uses: the host one, or what useFileSystem() put in its place.
  FileSystem& fileSystem() { return *active_; }
  // The program, and the built-in command interpreter (unless another was
  // brought), use `fs` from now on. `fs` must outlive the rig.
  void useFileSystem(FileSystem& fs);

  // The interpreter the program is to be given: it records every command.
  CommandInterpreter& interpreter() { return recording_; }
  const std::vector<std::string>& commands() const { return recording_.texts; }

  // Runs the whole program with these arguments in a fresh Session; returns the exit status.
  int runProgram(const std::vector<std::string>& arguments);
  // The game databases the program reads (host paths, ":" between them,
  // as QUARVO_DATABASE names them); without one the run has none.
  std::optional<std::string> databasePath;
  // The fix's log (a program path), when not the one in the current directory.
  std::optional<std::string> fixLogPath;
  // Where the progress line of a long run goes (none: nowhere); it must
  // outlive the runs.
  ProgressLine* progress = nullptr;

  // 1-based, as on the screen.
  std::string row(int oneBasedRow) const { return console.screen().rowUtf8(oneBasedRow - 1); }
  int foreground(int row, int col) const { return attrForeground(console.screen().cell(row - 1, col - 1).attr); }
  int background(int row, int col) const { return attrBackground(console.screen().cell(row - 1, col - 1).attr); }

 private:
  std::unique_ptr<PosixFileSystem> posix_;
  FileSystem* host_;
  FileSystem* active_;
  BuiltinInterpreter builtin_;
  std::unique_ptr<BuiltinInterpreter> wrappedBuiltin_;
  RecordingInterpreter recording_;
  bool ownInterpreter_;
};

}  // namespace quarvo::testing
