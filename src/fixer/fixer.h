#pragma once
// The fix command (-f): every image of the walk gets the header the game
// databases give, loses what follows the game's data, and a headerless dump
// gets its header, all without a question. One line per image on standard
// output, the path as found (host/found_path.h):
//
//   ok PATH                 the image is as the databases say
//   fixed PATH: OLD -> NEW[, cut N bytes][, header added][, no backup]
//   unknown PATH            no database knows it (it is left as it is)
//   failed PATH: REASON     it could not be read, or written, or the header
//                           it needs cannot be written the way asked for
//
// A dry run prints the same lines and changes nothing. A real run writes each
// fixed line to the log (fix_log.h), and flushes it to the disk, before it
// changes the file, so the log knows every change the disk may hold. A
// change of the header alone writes its 16 bytes where they are (the disk
// gets them when the system writes them back: a crash before that leaves
// the old header, which the log's line and the undo take as they are); a
// cut or an added header writes the file anew through the rewriter, flushed
// before it takes the image's name, with its backup unless asked not to.
// Signals that end the program wait until the image being changed is whole
// and its line is in the log.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/interrupt_cleanup.h"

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
  ~FixWalk();
  FixWalk(const FixWalk&) = delete;
  FixWalk& operator=(const FixWalk&) = delete;

  // The current file of `context` (its names set, nothing opened): fixes it
  // and prints its line (at the end of its batch, see below). Returns kOk
  // when it ended ok or fixed, else kNeedsMending; every failure of the
  // file's own becomes its failed line.
  Outcome fixImage(const CommandContext& context);

  // The last batch done, the log closed; an error of the log's last writes
  // is thrown.
  void finish(StandardStreams& streams);

  // True when a change of an earlier image, which fixImage returned kOk
  // for, failed when its batch was done (its line says so).
  bool anyFailed() const { return anyFailed_; }

 private:
  // Changes of the header alone go in batches: their lines go into the log,
  // the log onto the disk once, and only then are the 16 bytes of each
  // image written; every line of the run (of images fixed or not) comes
  // out in order when its batch is done. Signals that end the program wait
  // from the first line of a batch to its end. A file written anew ends the
  // batch before it and is a step of its own.
  static constexpr std::size_t kBatchSize = 64;
  struct Pending {
    std::string line;
    std::unique_ptr<RomImage> image;  // the image to change, or none: a line alone
    HeaderBytes header;
    std::string path;
  };
  // Prints the line, or puts it at the end of the batch when one is open.
  void emit(StandardStreams& streams, std::string line);
  void commitBatch(StandardStreams& streams);

  const ImageReferences& references_;
  FixSettings settings_;
  FixLog log_;
  std::vector<Pending> batch_;
  std::optional<InterruptsHeld> held_;
  bool anyFailed_ = false;
};

// A line of an outcome word, the path as shownPath gives it, and ": " and
// the detail when there is one.
std::string outcomeLine(std::string_view word, std::string_view programPath, std::string_view detail = {});

// The host's reason in an error ("open /x/GAME.NES: Permission denied" ->
// "Permission denied"), for a line whose path already places it.
std::string reasonOf(const FsError& error);

}  // namespace quarvo
