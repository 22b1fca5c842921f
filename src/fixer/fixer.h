#pragma once
// The fix command (-f): every image of the walk gets the header the game
// databases give, loses what follows the game's data, and a headerless dump
// gets its header, all without a question. One line per image:
//
//   ok PATH                 the image is as the databases say
//   fixed PATH: OLD -> NEW[, cut N bytes][, header added][, no backup]
//   unknown PATH            no database knows it (it is left as it is)
//   failed PATH: REASON     it could not be read, or written, or the header
//                           it needs cannot be written the way asked for
//
// A dry run prints the same lines and changes nothing. A real run writes each
// fixed line to the log (fix_log.h) before it changes the file, so the log
// knows every change the disk may hold. A change of the header alone writes
// its 16 bytes where they are and flushes them; a cut or an added header
// writes the file anew through the rewriter, with its backup unless asked
// not to. Signals that end the program wait until the image being changed is
// whole and its line is in the log.

#include <string>

#include "fixer/fix_log.h"
#include "fixer/header_fix.h"
#include "identity/image_references.h"
#include "ui/command_context.h"

namespace quarvo {

struct FixSettings {
  HeaderChoice choice = HeaderChoice::kAsGiven;
  bool dryRun = false;
  bool backup = true;
};

class FixWalk {
 public:
  // `references` and `fs` must outlive it; `logPath` is a program path. A
  // dry run writes no log.
  FixWalk(const ImageReferences& references, FixSettings settings, FileSystem& fs, std::string logPath);

  // The current file of `context` (its names set, nothing opened): fixes it
  // and prints its line. Returns kOk when it ended ok or fixed, else
  // kNeedsMending; every failure of the file's own becomes its failed line.
  // The file's image is left open for the completion to close.
  Outcome fixImage(const CommandContext& context);

  // Closes the log; an error of its last writes is thrown.
  void finish();

 private:
  const ImageReferences& references_;
  FixSettings settings_;
  FixLog log_;
};

// A line of an outcome word, the path as shownPath gives it, and ": " and
// the detail when there is one.
std::string outcomeLine(std::string_view word, std::string_view programPath, std::string_view detail = {});

// The host's reason in an error ("open /x/GAME.NES: Permission denied" ->
// "Permission denied"), for a line whose path already places it.
std::string reasonOf(const FsError& error);

}  // namespace quarvo
