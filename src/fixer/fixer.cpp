#include "fixer/fixer.h"

#include "base/interrupt_cleanup.h"
#include "base/text.h"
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

// Puts the plan on the disk: the 16 bytes where they are, or the file anew.
void applyPlan(const CommandContext& context, const FixPlan& plan, bool backup) {
  CurrentFile& file = context.file;
  if (!plan.rebuilds()) {
    file.image->writeHeaderBytes(plan.newHeader);
    file.image->file().sync();
    return;
  }
  if (const auto refusal = rebuildWithHeader(context.fs, file, plan.newHeader, plan.keepFrom, plan.keepBytes, backup)) {
    throw FsError(FsErrorClass::kOther, refusal->message);
  }
}

}  // namespace

std::string reasonOf(const FsError& error) {
  const std::string_view text = error.what();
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

Outcome FixWalk::fixImage(const CommandContext& context) {
  CurrentFile& file = context.file;
  Console& console = context.console();
  std::string path = file.imagePath();
  const auto failed = [&](const std::string& reason) {
    console.printLine(outcomeLine("failed", path, reason));
    return result::kNeedsMending;
  };
  FixPlan plan;
  try {
    path = context.fs.onDiskName(path);
    // The run's own log is no image of the set.
    if (!settings_.dryRun && sameIgnoringCase(path, log_.path())) return result::kOk;
    const FileInfo info = context.fs.stat(path);
    if (info.kind == FileInfo::Kind::kMissing) return failed("not found");
    if (info.kind != FileInfo::Kind::kRegular) return failed("not a file");
    file.open(context.fs);
    const ImageReference reference = references_.lookUp(*file.image);
    plan = planFix(file.image->headerBytes(), file.image->length(), reference, settings_.choice);
  } catch (const FsError& error) {
    return failed("cannot be read (" + reasonOf(error) + ")");
  }
  if (plan.result != FixPlan::Result::kFixed) {
    console.printLine(planLine(plan, path));
    return plan.result == FixPlan::Result::kOk ? result::kOk : result::kNeedsMending;
  }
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
  if (!settings_.dryRun) {
    // The line first, then the change; a signal waits until both are done.
    const InterruptsHeld held;
    try {
      log_.append(fixLogLine(console.localTime(), record));
    } catch (const FsError& error) {
      return failed("the log cannot be written (" + reasonOf(error) + "), so nothing was changed");
    }
    try {
      applyPlan(context, plan, settings_.backup);
    } catch (const FsError& error) {
      return failed("cannot be written (" + reasonOf(error) + ")");
    }
  }
  console.printLine(fixedLine(record));
  return result::kOk;
}

void FixWalk::finish() { log_.close(); }

}  // namespace quarvo
