#include "driver/completion.h"

#include "driver/file_walk.h"
#include "host/found_path.h"
#include "ui/continue_window.h"
#include "ui/usage.h"

namespace quarvo {
namespace {

// What completion prints for an outcome: the file name or the directory
// part (as they stand) and the text on the same line, or the text alone.
struct ResultMessage {
  enum class Subject { kNone, kFileName, kDirectory };
  std::int16_t code;
  Subject subject;
  std::string_view text;
  bool brightWhiteOnBlack = false;  // else the colours in effect
};

constexpr ResultMessage kResultMessages[] = {
    {result::kNoValidHeader, ResultMessage::Subject::kFileName, ": No valid header found!"},
    {result::kFileNotFound, ResultMessage::Subject::kFileName, ": File not found!"},
    {result::kBadFileName, ResultMessage::Subject::kFileName, ": Bad filename!"},
    {result::kPathNotFound, ResultMessage::Subject::kDirectory, ": Path not found!"},
    {result::kAborted, ResultMessage::Subject::kNone, "Program aborted."},
    {result::kAbortedAbnormally, ResultMessage::Subject::kNone, "Program aborted abnormally!", true},
};

// The listing keeps its standard output for its rows: what went wrong goes to
// standard error, one line that names the file (its path as found) or the
// folder, and says what is wrong.
void reportToStandardError(Session& session) {
  const CurrentFile& file = session.file;
  const std::string path = foundPath(session.fs, file.directoryPart, file.fileNamePart, file.nameOnDisk());
  std::string line;
  if (const std::string& reason = session.failureReason; !reason.empty()) {
    // A reason names the file by the program's path: the script gets its own.
    const std::string programPath = file.imagePath();
    line = reason.starts_with(programPath) ? path + reason.substr(programPath.size()) : reason;
  } else {
    for (const ResultMessage& message : kResultMessages) {
      if (message.code != session.outcome) continue;
      if (message.subject == ResultMessage::Subject::kDirectory) {
        line = foundPath(session.fs, file.directoryPart, "");
        if (line.size() > 1 && line.back() == '/') line.pop_back();
      } else {
        line = path;
      }
      line += message.subject == ResultMessage::Subject::kNone ? ": " : "";
      line += message.text;
    }
  }
  if (!line.empty()) session.streams.err(line + "\n");
  session.failureReason.clear();
}

void printResultMessage(Session& session) {
  Console& console = session.console;
  if (session.outcome == result::kShowUsage) {
    printUsage(console);
    return;
  }
  for (const ResultMessage& message : kResultMessages) {
    if (message.code != session.outcome) continue;
    if (message.brightWhiteOnBlack) console.setColor(kBrightWhite, kBlack);
    if (message.subject == ResultMessage::Subject::kFileName) console.print(session.file.fileNamePart);
    if (message.subject == ResultMessage::Subject::kDirectory) console.print(session.file.directoryPart);
    console.printLine(message.text);
    return;
  }
}

void recordOutcome(Session& session) {
  if (session.outcome == result::kShowUsage) {
    session.usageShown = true;
  } else if (session.outcome != result::kOk) {
    session.anyFileFailed = true;
  }
}

// Closing reports the last writes failing: the file then ends in error, like
// any other failure, instead of passing for a success.
void closeFiles(Session& session) {
  try {
    session.file.close();
  } catch (const FsError& error) {
    errorTrap(session, error);
  }
}

}  // namespace

Next completeFile(Session& session) {
  closeFiles(session);
  if (session.options.printsLines() && session.outcome != result::kShowUsage) {
    reportToStandardError(session);
  } else {
    printResultMessage(session);
    // Under the outcome's message, what it does not say: which file, and why.
    if (!session.failureReason.empty()) session.console.printLine(session.failureReason);
    session.failureReason.clear();
  }
  recordOutcome(session);
  session.outcome = result::kOk;
  const WalkState& walk = session.walk;
  const bool walkDone = walk.filesLeft == 0 && walk.directoriesLeft == 0;
  if (walkDone && !session.pathsLeft()) return Next::kEnd;
  // After the walk of one path the next path's walk comes, as a file would.
  const Next next = walk.filesLeft > 0 ? Next::kFile : walk.directoriesLeft > 0 ? Next::kDirectory : Next::kPath;
  // Lines for scripts go from file to file without a pause or a fresh screen.
  if (session.options.printsLines()) return next;
  if (askToContinue(session)) {
    abandonWalk(session);
    session.nextPath = session.paths.size();
    return Next::kEnd;
  }
  resetScreen(session);
  return next;
}

Next errorTrap(Session& session, const FsError& error) {
  switch (error.errorClass()) {
    case FsErrorClass::kBadFileName: session.outcome = result::kBadFileName; break;
    case FsErrorClass::kPathNotFound: session.outcome = result::kPathNotFound; break;
    default: session.outcome = result::kAbortedAbnormally; break;
  }
  session.failureReason = error.reason();
  return Next::kComplete;
}

bool askToContinue(Session& session) {
  return continueWindow(session.console, session.options.waitForKey, AfterPause::kNextFile);
}

void resetScreen(Session& session) {
  Console& console = session.console;
  console.setColor(kLightGrey, kBlack);
  console.clearScreen();
  console.setColor(kBrightWhite, kBlack);
  printTitle(console);
}

}  // namespace quarvo
