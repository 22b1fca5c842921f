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
void openDatabase(Session& session) {
  DatabaseLoad load = session.loadDatabase();
  // One line for each database that could not be read.
  for (std::size_t at = 0; at < load.error.size();) {
    const std::size_t end = std::min(load.error.find('\n', at), load.error.size());
    session.console.printLine(load.error.substr(at, end - at));
    at = end + 1;
  }
  session.database = std::move(load.database);
}

// The next path of the command line: path split, usage rule, ".NES"
// default, then its walk.
Next startWalk(Session& session) {
  const Token& path = session.paths[session.nextPath++];
  std::string typedName;
  if (!splitPath(session, path, typedName)) return Next::kComplete;
  CurrentFile& file = session.file;
  if (file.fileNamePart.empty() && session.options.hasSwitch) {
    printUsage(session.console);
    session.usageShown = true;
    return Next::kComplete;
  }
  if (file.fileNamePart.find('.') == std::string::npos) {
    file.fileNamePart += ".NES";
    typedName += ".NES";
  }
  session.walk.typedName = typedSpelling(session.fs, file.directoryPart, file.fileNamePart, typedName);
  if (session.options.usesDatabase() && !session.databaseOpened) {
    session.databaseOpened = true;
    openDatabase(session);
  }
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
    session.nextPath = session.paths.size();
    return Next::kEnd;
  }
}

int exitStatus(const Session& session) {
  if (session.usageShown) return 2;
  if (session.anyFileFailed) return 1;
  // A listing is for scripts: a path or a wildcard that matched nothing is
  // no success there.
  return session.anyPathUnmatched && session.options.command == CommandKind::kList ? 1 : 0;
}

}  // namespace

int runProgram(Session& session, const std::vector<std::string>& arguments) {
  Console& console = session.console;
  const std::vector<Token> tokens = commandTokens(arguments);
  CommandLine line = parseCommandLine(tokens);
  session.options = parseSwitch(line.commandSwitch);
  // A switch alone is an empty path, which shows the usage pages; no
  // arguments at all have no path.
  session.paths = line.paths.empty() && !tokens.empty() ? std::vector<Token>{Token{}} : std::move(line.paths);
  session.nextPath = 0;
  console.clearScreen();
  console.setColor(kBrightWhite, kBlack);
  // A listing is lines for a script to read, nothing else.
  if (session.options.command != CommandKind::kList) printTitle(console);
  Next next = Next::kComplete;
  if (tokens.empty()) {
    session.outcome = result::kShowUsage;
  } else {
    next = guarded(session, [&] { return startWalk(session); });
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
      case Next::kPath:
        next = guarded(session, [&] { return startWalk(session); });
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
