/*
 * Joins a console, a file system and a recorded command interpreter and starts the program on
 * them. The constructor settles the host file system, useFileSystem() may replace the active one,
 * and each run builds its Session from what is set at that moment, so replacements and optional
 * paths must come before the run.
 */
#include "support/program_rig.h"

#include "gamedb/database_location.h"

#include "driver/program.h"
#include "driver/session.h"

namespace quarvo::testing {
namespace {

std::unique_ptr<PosixFileSystem> hostFilesFor(ProgramRig::Files& files) {
  if (files.fs) return nullptr;
  return std::make_unique<PosixFileSystem>(
      PosixFileSystem::Options{files.directory.string(), std::move(files.driveRoots)});
}

}  // namespace

ProgramRig::ProgramRig(Display& display, Files files, CommandInterpreter* interpreter)
    : console(display, keys, clock),
      posix_(hostFilesFor(files)),
      host_(files.fs ? files.fs : posix_.get()),
      active_(host_),
      builtin_(*host_),
      recording_(interpreter ? *interpreter : builtin_),
      ownInterpreter_(interpreter != nullptr) {}

void ProgramRig::useFileSystem(FileSystem& fs) {
  active_ = &fs;
  // With an interpreter the test brought, only the program moves to `fs`; the commands keep going
  // to that interpreter.
  if (ownInterpreter_) return;
  wrappedBuiltin_ = std::make_unique<BuiltinInterpreter>(fs);
  recording_.forwardTo(*wrappedBuiltin_);
}

int ProgramRig::runProgram(const std::vector<std::string>& arguments) {
  Session session(console, *active_, recording_, streams);
  if (databasePath) {
    session.loadDatabases = [path = *databasePath] {
      return openGameDatabases([&path](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == kDatabaseVariable) return path;
        return std::nullopt;
      });
    };
  }
  if (fixLogPath) session.fixLogPath = *fixLogPath;
  session.progress = progress;
  return quarvo::runProgram(session, arguments);
}

}  // namespace quarvo::testing
