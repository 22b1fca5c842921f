#pragma once
// The state of one run, in three parts by lifetime: the run itself (its
// services, the switch's options, what the exit status is made of), the
// wildcard walk, and the current file with its outcome. Commands never see
// this: they get a CommandContext with the file, the file system, the
// options and the questions.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/progress_line.h"
#include "console/standard_streams.h"
#include "driver/command_line.h"
#include "driver/listing_reader.h"
#include "fixer/fixer.h"
#include "gamedb/database_set.h"
#include "host/command_interpreter.h"
#include "host/file_system.h"
#include "host/working_files.h"
#include "image/current_file.h"
#include "ui/command_context.h"
#include "ui/switch_options.h"

namespace quarvo {

// State of the wildcard walk (the listing files stay open between files).
struct WalkState {
  std::string fileNamePattern;
  // The name as typed where it names a file of its own (CurrentFile::typedName).
  std::string typedName;
  int directoriesLeft = 0;
  int filesLeft = 0;
  // How many names the walk has handed on so far, over all its directories.
  int filesTaken = 0;
  std::unique_ptr<ListingReader> directoryListing;
  std::unique_ptr<ListingReader> fileListing;
  // Where the listings are written: "" for the current directory, else the
  // file system's scratch directory once the current one took none.
  std::string listingDirectory;
  // Where each listing was made, for its deletion.
  std::string directoryListingPath;
  std::string fileListingPath;
  // Each listing in the interrupt table from before it is made until it is deleted.
  std::optional<WorkingFileGuard> directoryListingGuard;
  std::optional<WorkingFileGuard> fileListingGuard;
};

struct Session {
  Session(Console& console, FileSystem& fs, CommandInterpreter& interpreter, StandardStreams& streams)
      : console(console), fs(fs), interpreter(interpreter), streams(streams) {}

  // The run.
  Console& console;
  FileSystem& fs;
  CommandInterpreter& interpreter;
  // Standard output and error beside the screen: the listing writes there.
  StandardStreams& streams;
  SwitchOptions options;
  // The game databases, read once when a command first needs them; none
  // when none could be read.
  std::function<DatabaseSet()> loadDatabases = [] { return DatabaseSet{}; };
  std::unique_ptr<DatabaseSet> database;
  // Where a fix's log goes (a program path), and the progress line of a
  // long run (none: nothing shown).
  std::string fixLogPath = kFixLogName;
  ProgressLine* progress = nullptr;
  // The fix of the walk (-f): what it asks of the databases and its log.
  std::unique_ptr<ImageReferences> references;
  std::unique_ptr<FixWalk> fix;
  bool usageShown = false;
  bool anyFileFailed = false;
  // The command had nothing to work from: no database to fix from, no log
  // to undo (exit status 2).
  bool nothingToWorkFrom = false;
  // A game database that was to be read could not be (missing, unreadable,
  // a folder, damaged): the listing's exit status says so.
  bool databaseUnread = false;
  bool databaseOpened = false;
  // The paths of the command line, each a walk of its own, one after the
  // other; the next to walk.
  std::vector<Token> paths;
  std::size_t nextPath = 0;
  bool pathsLeft() const { return nextPath < paths.size(); }

  // The walk.
  WalkState walk;

  // The current file, and its outcome: set by the run's steps alone, from
  // what the command returned or the failure that ended it.
  CurrentFile file;
  Outcome outcome = result::kOk;
  // The line that says why the file failed, for a failure its outcome's
  // message does not explain ("" for none).
  std::string failureReason;
};

// A command's view of the session, for the current file.
class CommandScope {
 public:
  explicit CommandScope(Session& session)
      : dialog_(session.console, session.options.answerNo),
        context_{session.fs, session.file, session.options, dialog_, session.database.get(), session.streams} {}
  const CommandContext& context() const { return context_; }

 private:
  Dialog dialog_;
  CommandContext context_;
};

}  // namespace quarvo
