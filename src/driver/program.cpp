#include "driver/program.h"

#include <algorithm>

#include "base/program_name.h"
#include "base/text.h"
#include "driver/command_line.h"
#include "driver/completion.h"
#include "driver/dispatch.h"
#include "driver/file_walk.h"
#include "driver/path_split.h"
#include "driver/walk_progress.h"
#include "fixer/undo.h"
#include "identity/database_references.h"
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
// The commands that print lines for scripts name it on standard error,
// beside their lines.
void openDatabase(Session& session) {
  DatabaseSet databases = session.loadDatabases();
  session.databaseUnread = !databases.failures().empty();
  const bool listing = session.options.printsLines();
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

// The fix's settings from the switch.
FixSettings fixSettings(const SwitchOptions& options) {
  FixSettings settings;
  if (options.plainNes2) settings.choice = HeaderChoice::kNes2Plain;
  if (options.oldFormatOnly) settings.choice = HeaderChoice::kOldFormatOnly;
  settings.dryRun = options.dryRun;
  settings.backup = !options.noBackup;
  return settings;
}

// A fix needs a database to fix from: without one it ends before the walk.
bool prepareFix(Session& session) {
  if (!session.database) {
    session.streams.err("No game database could be read, so nothing can be fixed.\n");
    session.nothingToWorkFrom = true;
    return false;
  }
  session.references = std::make_unique<DatabaseReferences>(*session.database);
  session.fix = std::make_unique<FixWalk>(*session.references, fixSettings(session.options), session.fs,
                                          session.fixLogPath);
  return true;
}

// The undo takes the log as its path (the fix's log when none is given).
void undo(Session& session, const std::string& path) {
  const std::string log = path.empty() ? session.fixLogPath : path;
  const int status = undoFixes(session.fs, session.streams, log);
  if (status == 1) session.anyFileFailed = true;
  if (status == 2) session.nothingToWorkFrom = true;
}

Next openDatabaseAndWalk(Session& session);

// A path whose exact bytes name a plain file is that file, also where the
// name rules would read its name otherwise (a colon, a control character):
// a shell-expanded `*.nes` names each file as it is on disk.
// Sets the current file's parts and returns true when it does.
bool takeExactFile(Session& session, const Token& path) {
  const std::size_t slash = path.typed.rfind('\\');
  const std::string folder = slash == std::string::npos ? "" : path.typed.substr(0, slash + 1);
  const std::string name = path.typed.substr(folder.size());
  const std::string programName = programNameOf(name);
  if (name.empty() || programName == name) return false;  // the rules read it as it is
  if (hasWildcard(name)) return false;                      // a wildcard is the walk's
  for (const unsigned char c : folder) {
    if (c != '\\' && needsLiteralMark(c)) return false;  // a drive or an odd folder: the rules' business
  }
  try {
    if (session.fs.stat(folder + programName).kind != FileInfo::Kind::kRegular) return false;
    if (session.fs.onDiskName(folder + programName) != folder + programName) return false;
  } catch (const FsError&) {
    return false;
  }
  session.file.directoryPart = folder;
  session.file.fileNamePart = programName;
  return true;
}

// The next path of the command line: path split, usage rule, ".NES"
// default, then its walk. The undo takes the path as a log instead.
Next startWalk(Session& session) {
  const Token& path = session.paths[session.nextPath++];
  if (session.options.command == CommandKind::kUndo) {
    undo(session, path.upper);
    return Next::kComplete;
  }
  CurrentFile& file = session.file;
  if (takeExactFile(session, path)) {
    session.walk.typedName.clear();
    return openDatabaseAndWalk(session);
  }
  std::string typedName;
  if (!splitPath(session, path, typedName)) return Next::kComplete;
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
  return openDatabaseAndWalk(session);
}

// The database opened on first need (and the fix prepared), then the walk.
Next openDatabaseAndWalk(Session& session) {
  if (session.options.usesDatabase() && !session.databaseOpened) {
    session.databaseOpened = true;
    openDatabase(session);
  }
  if (session.options.command == CommandKind::kFix && !session.fix) {
    if (session.nothingToWorkFrom || !prepareFix(session)) return Next::kComplete;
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

// The end of a fix: its log closed, the progress line left as it ends.
void finishFix(Session& session, WalkProgress& progress) {
  progress.finish();
  if (!session.fix) return;
  try {
    session.fix->finish(session.streams);
    if (session.fix->anyFailed()) session.anyFileFailed = true;
  } catch (const FsError& error) {
    session.streams.err(shownPath(session.fixLogPath) + ": " + error.what() + "\n");
    session.anyFileFailed = true;
  }
}

// The listing's status tells a script also that a database it was to use
// could not be read: its rows are then the checks' own.
int exitStatus(const Session& session) {
  if (session.usageShown || session.nothingToWorkFrom) return 2;
  if (session.options.command == CommandKind::kList && session.databaseUnread) return 2;
  return session.anyFileFailed ? 1 : 0;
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
  // Lines for a script to read, nothing else.
  if (!session.options.printsLines()) printTitle(console);
  WalkProgress progress(session.options.command == CommandKind::kFix ? session.progress : nullptr, console);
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
          progress.starting(session.file.imagePath(), session.walk.filesLeft, session.walk.directoriesLeft > 0);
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
  finishFix(session, progress);
  console.setColor(kLightGrey, kBlack);
  console.finish();
  return exitStatus(session);
}

}  // namespace quarvo
