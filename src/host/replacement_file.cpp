#include "host/replacement_file.h"

#include "host/dos_names.h"

namespace quarvo {
namespace {

// True when the last component of `path` is the copy's working name, in any case.
bool isTemporaryName(const std::string& path) {
  return isWorkingFileName(splitFolderAndName(path).name, WorkingFile::kCopy);
}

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

ReplacementFile::ReplacementFile(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {
  const std::uint32_t permissions = replaceablePermissions(fs_, target_);
  // Replacing a leftover of that name would throw such a target away.
  if (isTemporaryName(target_)) throw FsError(FsErrorClass::kBadFileName, "the copy's own working name: " + target_);
  // One working name per directory, never the rewriter's or the join's. A
  // file of that name can only be left over from a run that was cut short
  // (killed, the power gone), so it is replaced; a fresh name each time
  // would let such leftovers, each as large as an image, pile up.
  createWorkingFile(WorkingFile::kCopy, directoryOfPath(target_), permissions);
}

ReplacementFile::ReplacementFile(FileSystem& fs, std::string target, WorkingFile working,
                                 std::string_view directoryPart, std::uint32_t permissions)
    : fs_(fs), target_(std::move(target)) {
  createWorkingFile(working, directoryPart, permissions);
}

// Registered before it exists, so that no moment of its creation escapes the
// table: a signal before that deletes nothing, or a leftover of the name.
// When the creation fails the guard goes with the object.
void ReplacementFile::createWorkingFile(WorkingFile working, std::string_view directoryPart,
                                        std::uint32_t permissions) {
  const std::string path = workingFilePath(working, directoryPart);
  if (fs_.stat(path).kind == FileInfo::Kind::kRegular) fs_.remove(path);
  working_.emplace(fs_, working, directoryPart);
  file_ = fs_.createExclusive(path, permissions);
}

// The working file goes first, then its registration (a member).
ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  try {
    file_->close();
  } catch (...) {
    // The file is being given up; its close error adds nothing.
  }
  try {
    fs_.remove(working_->path());
  } catch (...) {
    // An error is already on its way; the first one counts.
  }
}

void ReplacementFile::finishWriting() {
  if (written_) return;
  file_->sync();
  file_->close();
  written_ = true;
}

// Once the working file bears the target's name a signal must not delete
// it, and until then one must.
void ReplacementFile::commit() {
  finishWriting();
  working_->renameTo(target_);
  committed_ = true;
  fs_.syncDirectoryOf(target_);
}

}  // namespace quarvo
