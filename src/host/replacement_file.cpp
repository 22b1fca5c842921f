#include "host/replacement_file.h"

#include <string_view>

#include "base/interrupt_cleanup.h"
#include "base/text.h"
#include "host/dos_names.h"

namespace quarvo {
namespace {

// One working name per directory, never the rewriter's or the join's. A file
// of that name can only be left over from a run that was cut short (killed,
// the power gone), so it is replaced; a fresh name each time would let such
// leftovers, each as large as an image, pile up.
constexpr char kTemporaryName[] = "~QUARV00.$$$";

// True when the last component of `path` is the working name, in any case.
bool isTemporaryName(const std::string& path) { return sameIgnoringCase(splitFolderAndName(path).name, kTemporaryName); }

// The mode bits a replacement of `target` gets; refuses what must not be replaced.
std::uint32_t replaceablePermissions(FileSystem& fs, const std::string& target) {
  const FileInfo existing = fs.stat(target);
  switch (existing.kind) {
    case FileInfo::Kind::kMissing: break;
    case FileInfo::Kind::kRegular:
      // No write bit for anybody is the read-only attribute of this file system.
      if ((existing.permissions & 0222) == 0) throw FsError(FsErrorClass::kAccess, target + " is read-only");
      return existing.permissions;
    default: throw FsError(FsErrorClass::kAccess, "not a file: " + target);
  }
  return 0644;
}

}  // namespace

std::string directoryOfPath(const std::string& path) { return std::string(splitFolderAndName(path).folder); }

ReplacementFile::ReplacementFile(FileSystem& fs, std::string target)
    : fs_(fs), target_(std::move(target)), interruptSlot_(interrupt_slot::kCopy) {
  const std::uint32_t permissions = replaceablePermissions(fs_, target_);
  // Replacing a leftover of that name would throw such a target away.
  if (isTemporaryName(target_)) throw FsError(FsErrorClass::kBadFileName, "the copy's own working name: " + target_);
  working_ = directoryOfPath(target_) + kTemporaryName;
  createWorkingFile(permissions);
}

ReplacementFile::ReplacementFile(FileSystem& fs, std::string target, std::string working, std::uint32_t permissions)
    : fs_(fs), target_(std::move(target)), working_(std::move(working)), interruptSlot_(interrupt_slot::kRebuild) {
  createWorkingFile(permissions);
}

// Registered before it exists, so that no moment of its creation escapes the
// table: a signal before that deletes nothing, or a leftover of the name.
void ReplacementFile::createWorkingFile(std::uint32_t permissions) {
  if (fs_.stat(working_).kind == FileInfo::Kind::kRegular) fs_.remove(working_);
  registerWorkingFile();
  try {
    file_ = fs_.createExclusive(working_, permissions);
  } catch (...) {
    fs_.keepOnInterrupt(interruptSlot_);
    throw;
  }
}

// A name that cannot be registered cannot be created either; the creation
// says why.
void ReplacementFile::registerWorkingFile() noexcept {
  try {
    fs_.removeOnInterrupt(interruptSlot_, working_);
  } catch (...) {
  }
}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  try {
    file_->close();
  } catch (...) {
    // The file is being given up; its close error adds nothing.
  }
  try {
    fs_.remove(working_);
  } catch (...) {
    // An error is already on its way; the first one counts.
  }
  fs_.keepOnInterrupt(interruptSlot_);
}

void ReplacementFile::finishWriting() {
  if (written_) return;
  file_->sync();
  file_->close();
  written_ = true;
}

// The working file leaves the interrupt table and takes the target's name
// as one step that no signal comes between: once it bears the target's name
// a signal must not delete it, and until then one must.
void ReplacementFile::commit() {
  finishWriting();
  {
    const InterruptsHeld held;
    fs_.keepOnInterrupt(interruptSlot_);
    try {
      fs_.rename(working_, target_);
    } catch (...) {
      registerWorkingFile();
      throw;
    }
    committed_ = true;
  }
  fs_.syncDirectoryOf(target_);
}

}  // namespace quarvo
