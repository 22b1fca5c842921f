#include "driver/program.h"

#include <algorithm>

#include "driver/command_line.h"
#include "driver/completion.h"
#include "driver/dispatch.h"
#include "driver/file_walk.h"
#include "driver/path_split.h"
#include "ui/usage.h"

namespace quarvo {
namespace {

// Runs one step; a failure anywhere in it ends the current file.
template <typename Step>
Next guarded(Session& session, Step step) {
  try {
    return step();
  } catch (const FsError& error) {
    return errorTrap(session, error);
  } catch (const std::exception& error) {
    return errorTrap(session, FsError(FsErrorClass::kOther, error.what()));
  }
}

// The game database, for the commands that use it: read once, and a
// database that cannot be read is named with its reason before the run goes
// on without it.
// The listing names it on standard error, beside its rows.
void openDatabase(Session& session) {
  DatabaseSet databases = session.loadDatabases();
  session.databaseUnread = !databases.failures().empty();
  const bool listing = session.options.command == CommandKind::kList;
  // One line for each database that could not be read.
  for (const DatabaseFailure& failure : databases.failures()) {
    if (listing) {
      session.streams.err(failure.line + "\n");
    } else {
      session.console.printLine(failure.line);
    }
  }
  if (!databases.empty()) session.database = std::make_unique<DatabaseSet>(std::move(databases));
}

// Path split, usage rule, ".NES" default, then the walk.
Next startWalk(Session& session, const SwitchAndPath& chosen) {
  if (!splitPath(session, chosen.path)) return Next::kComplete;
  CurrentFile& file = session.file;
  if (file.fileNamePart.empty() && session.options.hasSwitch) {
    printUsage(session.console);
    session.usageShown = true;
    return Next::kComplete;
  }
  if (file.fileNamePart.find('.') == std::string::npos) file.fileNamePart += ".NES";
  if (session.options.usesDatabase()) openDatabase(session);
  return walkFiles(session);
}

// Completion itself failing (a listing that cannot be deleted) must not send
// the run round again: the walk is given up and the program ends.
Next completeSafely(Session& session) {
  try {
    return completeFile(session);
  } catch (const std::exception&) {
    session.anyFileFailed = true;
    session.walk.filesLeft = session.walk.directoriesLeft = 0;
    return Next::kEnd;
  }
}

// The listing's status tells a script also that a database it was to use
// could not be read: its rows are then the checks' own.
int exitStatus(const Session& session) {
  if (session.usageShown) return 2;
  if (session.options.command == CommandKind::kList && session.databaseUnread) return 2;
  return session.anyFileFailed ? 1 : 0;
}

}  // namespace

int runProgram(Session& session, const std::vector<std::string>& arguments) {
  Console& console = session.console;
  const std::vector<std::string> tokens = commandTokens(arguments, 2);
  const SwitchAndPath chosen = chooseSwitchAndPath(tokens);
  session.options = parseSwitch(chosen.commandSwitch);
  console.clearScreen();
  console.setColor(kBrightWhite, kBlack);
  // A listing is lines for a script to read, nothing else.
  if (session.options.command != CommandKind::kList) printTitle(console);
  Next next = Next::kComplete;
  if (tokens.empty()) {
    session.outcome = result::kShowUsage;
  } else {
    next = guarded(session, [&] { return startWalk(session, chosen); });
  }
  while (next != Next::kEnd) {
    switch (next) {
      case Next::kDirectory:
        next = guarded(session, [&] { return nextDirectory(session); });
        break;
      case Next::kFile:
        next = guarded(session, [&] {
          nextFile(session);
          session.outcome = dispatchFile(session);
          return Next::kComplete;
        });
        break;
      case Next::kComplete:
        next = completeSafely(session);
        break;
      case Next::kEnd:
        break;
    }
  }
  console.setColor(kLightGrey, kBlack);
  console.finish();
  return exitStatus(session);
}

}  // namespace quarvo
