/*
 * Plans the fix of each image and carries it out by one of two routes. A change of the header
 * alone is logged at once, then waits in a batch with its image still open until the batch is
 * committed: log flushed, headers written, lines printed. A rebuild commits the waiting batch
 * first, then logs and rewrites its file on its own. Lines of other images queue in an open batch
 * too, which keeps the output in walk order. finish() has to be called at the end, since the
 * destructor does not commit what still waits.
 */
#include "fixer/fixer.h"

#include "base/interrupt_cleanup.h"
#include "base/text.h"
#include "host/found_path.h"
#include "rebuild/rewriter.h"

namespace quarvo {
namespace {

// What a plan's outcome prints when it is no fix.
std::string planLine(const FixPlan& plan, std::string_view path) {
  switch (plan.result) {
    case FixPlan::Result::kOk: return outcomeLine("ok", path);
    case FixPlan::Result::kUnknown: return outcomeLine("unknown", path);
    case FixPlan::Result::kFailed: return outcomeLine("failed", path, plan.reason);
    case FixPlan::Result::kFixed: break;
  }
  return {};
}

// Writes the file anew as the plan has it.
void applyPlan(const CommandContext& context, const FixPlan& plan, bool backup) {
  CurrentFile& file = context.file;
  // A refusal comes back as a value; throwing it gives the caller one way to handle both refusals
  // and failed writes.
  if (const auto refusal = rebuildWithHeader(context.fs, file, plan.newHeader, plan.keepFrom, plan.keepBytes, backup)) {
    throw FsError(FsErrorClass::kOther, refusal->message);
  }
}

}  // namespace

std::string reasonOf(const FsError& error) {
  const std::string_view text = error.what();
  // The last ": " counts, because a path in front of the reason may hold one itself. A text
  // without any is returned whole.
  const std::size_t colon = text.rfind(": ");
  return std::string(colon == std::string_view::npos ? text : text.substr(colon + 2));
}

std::string outcomeLine(std::string_view word, std::string_view programPath, std::string_view detail) {
  std::string line = std::string(word) + " " + shownPath(programPath);
  if (!detail.empty()) line += ": " + std::string(detail);
  return line;
}

FixWalk::FixWalk(const ImageReferences& references, FixSettings settings, FileSystem& fs, std::string logPath)
    : references_(references), settings_(settings), log_(fs, std::move(logPath)) {}

FixWalk::~FixWalk() = default;

void FixWalk::emit(StandardStreams& streams, std::string line) {
  if (batch_.empty()) {
    streams.out(line + "\n");
  } else {
    batch_.push_back({std::move(line), nullptr, {}, {}});
  }
}

void FixWalk::commitBatch(StandardStreams& streams) {
  if (batch_.empty()) return;
  std::string notLogged;
  try {
    // One flush covers the log lines of the whole batch, and it comes before the first header is
    // written.
    log_.flush();
  } catch (const FsError& error) {
    notLogged = "the log cannot be written (" + reasonOf(error) + "), so nothing was changed";
  }
  for (Pending& pending : batch_) {
    if (pending.image) {
      try {
        // A failed flush takes the same way as a failed write: each waiting image is left
        // unwritten and gets a failed line. fixImage() has already returned kOk for these images,
        // so anyFailed_ is what still tells the caller.
        if (!notLogged.empty()) throw FsError(FsErrorClass::kOther, notLogged);
        pending.image->writeHeaderBytes(pending.header);
        // Closed inside the try, so an error that shows only at closing also turns the line into a
        // failed one.
        pending.image->close();
      } catch (const FsError& error) {
        pending.line = outcomeLine("failed", pending.path,
                                   notLogged.empty() ? "cannot be written (" + reasonOf(error) + ")" : notLogged);
        anyFailed_ = true;
      }
    }
    streams.out(pending.line + "\n");
  }
  batch_.clear();
  // Released last, once the images are written and the lines are out.
  held_.reset();
}

Outcome FixWalk::fixImage(const CommandContext& context) {
  CurrentFile& file = context.file;
  Console& console = context.console();
  StandardStreams& streams = context.streams;
  // The path a script gets, and the one the program opens.
  std::string path = foundPath(context.fs, file.directoryPart, file.fileNamePart, file.nameOnDisk());
  const std::string imagePath = file.imagePath();
  const auto failed = [&](const std::string& reason) {
    emit(streams, outcomeLine("failed", path, reason));
    return result::kNeedsMending;
  };
  FixPlan plan;
  try {
    // The run's own log is no image of the set.
    if (!settings_.dryRun && sameIgnoringCase(imagePath, log_.path())) return result::kOk;
    // Looked at before opening, so that a missing path and a directory get reasons of their own
    // instead of an open error.
    const FileInfo info = context.fs.stat(imagePath);
    if (info.kind == FileInfo::Kind::kMissing) return failed("not found");
    if (info.kind != FileInfo::Kind::kRegular) return failed("not a file");
    file.open(context.fs);
    const ImageReference reference = references_.lookUp(*file.image);
    plan = planFix(file.image->headerBytes(), file.image->length(), reference, settings_.choice);
  } catch (const FsError& error) {
    return failed("cannot be read (" + reasonOf(error) + ")");
  }
  if (plan.result != FixPlan::Result::kFixed) {
    emit(streams, planLine(plan, path));
    return plan.result == FixPlan::Result::kOk ? result::kOk : result::kNeedsMending;
  }
  // This test and the rewrite refusal below come before the dry run's exit and before the log: a
  // dry run reports them too, and no log line is written for a change that cannot start.
  if (!file.image->file().writable()) return failed("read-only");
  if (plan.rebuilds()) {
    if (const auto refusal = rewriteRefusal(file.fileNamePart, settings_.backup)) return failed(refusal->message);
  }
  const FixRecord record{.path = path,
                         .oldHeader = plan.oldHeader,
                         .newHeader = plan.newHeader,
                         .cutBytes = plan.cutBytes,
                         .headerAdded = plan.headerAdded,
                         .backup = settings_.backup};
  if (settings_.dryRun) {
    streams.out(fixedLine(record) + "\n");
    return result::kOk;
  }
  if (!plan.rebuilds()) {
    // Into the batch: its line in the log now, the 16 bytes once the log is on the disk.
    if (!held_) held_.emplace();
    try {
      log_.write(fixLogLine(console.localTime(), record));
    } catch (const FsError& error) {
      const Outcome outcome = failed("the log cannot be written (" + reasonOf(error) + "), so nothing was changed");
      // With no batch waiting, nothing would release the signals later, so it is done here. With
      // one waiting, they stay held until its commit.
      if (batch_.empty()) held_.reset();
      return outcome;
    }
    // The open image moves into the batch, which keeps it until the header is written.
    batch_.push_back({fixedLine(record), std::move(file.image), plan.newHeader, path});
    // Queued lines without an image count towards the 64 as well, but the size is tested only
    // here, so a run of such lines can take the batch past it.
    if (batch_.size() >= kBatchSize) commitBatch(streams);
    return result::kOk;
  }
  // Done before the rebuild, so earlier lines are printed first and the direct print at the end
  // stays in order.
  commitBatch(streams);
  {
    // The line on the disk first, then the file written anew; a signal waits until both are done.
    const InterruptsHeld held;
    try {
      log_.append(fixLogLine(console.localTime(), record));
    } catch (const FsError& error) {
      return failed("the log cannot be written (" + reasonOf(error) + "), so nothing was changed");
    }
    try {
      applyPlan(context, plan, settings_.backup);
    } catch (const FsError& error) {
      // The log line is already on the disk by now and stays there, so the log can name a change
      // that was not made.
      return failed("cannot be written (" + reasonOf(error) + ")");
    }
  }
  streams.out(fixedLine(record) + "\n");
  return result::kOk;
}

void FixWalk::finish(StandardStreams& streams) {
  // The commit comes before closing because it flushes the log, and a flush does nothing once the
  // log is closed.
  commitBatch(streams);
  log_.close();
}

}  // namespace quarvo
