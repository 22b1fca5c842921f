#include "driver/completion.h"

#include <cmath>

#include "driver/file_walk.h"
#include "driver/usage.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

constexpr double kSecondsPerDay = 86400.0;

void printResultMessage(Session& session) {
  Console& console = session.console;
  const auto withName = [&](const std::string& name, std::string_view text) {
    console.print(name);
    console.printLine(text);
  };
  switch (session.resultCode) {
    case result::kShowUsage: printUsage(console); break;
    case result::kNoValidHeader: withName(session.fileNamePart, ": No valid header found!"); break;
    case result::kFileNotFound: withName(session.fileNamePart, ": File not found!"); break;
    case result::kBadFileName: withName(session.fileNamePart, ": Bad filename!"); break;
    case result::kPathNotFound: withName(session.directoryPart, ": Path not found!"); break;
    case result::kAborted: console.printLine("Program aborted."); break;
    case result::kAbortedAbnormally:
      console.setColor(kBrightWhite, kBlack);
      console.printLine("Program aborted abnormally!");
      break;
    default: break;
  }
}

void recordOutcome(Session& session) {
  if (session.resultCode == result::kShowUsage) {
    session.usageShown = true;
  } else if (session.resultCode != result::kOk) {
    session.anyFileFailed = true;
  }
}

bool isQuitKey(const std::string& key) { return key == "\x1b" || key == "q" || key == "Q"; }

// Closing reports the last writes failing: the file then ends in error, like
// any other failure, instead of passing for a success.
void closeFiles(Session& session) {
  try {
    session.closeImage();
  } catch (const FsError& error) {
    errorTrap(session, error);
  }
}

// Seconds from one clock reading to a later one; the time of day starts again
// at midnight.
double secondsSince(double start, double now) {
  const double elapsed = now - start;
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace

Next completeFile(Session& session) {
  closeFiles(session);
  printResultMessage(session);
  recordOutcome(session);
  session.resultCode = result::kOk;
  const WalkState& walk = session.walk;
  if (walk.filesLeft == 0 && walk.directoriesLeft == 0) return Next::kEnd;
  if (askToContinue(session)) {
    abandonWalk(session);
    return Next::kEnd;
  }
  resetScreen(session);
  return walk.filesLeft > 0 ? Next::kFile : Next::kDirectory;
}

Next errorTrap(Session& session, const FsError& error) {
  switch (error.errorClass()) {
    case FsErrorClass::kBadFileName: session.resultCode = result::kBadFileName; break;
    case FsErrorClass::kPathNotFound: session.resultCode = result::kPathNotFound; break;
    default: session.resultCode = result::kAbortedAbnormally; break;
  }
  return Next::kComplete;
}

bool askToContinue(Session& session) {
  Console& console = session.console;
  if (session.anySubcommand("W")) {
    showMarkup(console, "`0Press ['EESC'F] or ['EQ'F] to quit or any other key to continue with the next file.");
    while (true) {
      const std::string key = console.waitKey(-1);
      if (!key.empty()) return isQuitKey(key);
      if (console.inputEnded()) return false;
    }
  }
  // The window closes when the clock, rounded to whole seconds, has moved on
  // by 2 from its rounded start: between 1 and 2 seconds. It is measured as a
  // duration, so it ends when the clock passes midnight too.
  const double start = console.timerSeconds();
  const double window = std::nearbyint(start) + 1.5 - start;
  showMarkup(console, "`0Press ['EESC'F] or ['EQ'F] within 2 seconds to quit or any other key to continue.");
  for (double waited = 0; waited < window; waited = secondsSince(start, console.timerSeconds())) {
    const std::string key = console.waitKey(window - waited);
    if (!key.empty()) return isQuitKey(key);
    if (console.inputEnded()) break;
  }
  return false;
}

void resetScreen(Session& session) {
  Console& console = session.console;
  console.setColor(kLightGrey, kBlack);
  console.clearScreen();
  console.setColor(kBrightWhite, kBlack);
  printTitle(console);
}

}  // namespace quarvo
