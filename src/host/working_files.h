#pragma once
// The program's working files: one name for each kind, the same in every
// directory, and a guard that keeps such a file in the interrupt table (a
// signal that ends the program deletes it) for exactly as long as it lives.

#include <array>
#include <string>
#include <string_view>

#include "base/interrupt_cleanup.h"
#include "host/file_system.h"

namespace quarvo {

// A kind's number is its row in kWorkingFileNames and its slot in the
// interrupt table: files of different kinds may be on the disk at the same
// time, two of one kind never.
enum class WorkingFile {
  kDirectoryListing,  // a walk's listing of the matching directories
  kFileListing,       // a walk's listing of the matching names in one directory
  kCopy,              // a part file or a copy being written
  kImage,             // an image being rebuilt, or a join's made-up header
  kBackupLink,        // the old image's second name, on its way to the backup's
};

inline constexpr std::array<std::string_view, 5> kWorkingFileNames = {
    "~QUARVOD.$$$", "~QUARVOF.$$$", "~QUARV00.$$$", "~QUARVO.$$$", "~QUARVOB.$$$",
};

// The slot of the scratch directory (FileSystem::scratchDirectory), after
// those of the working files.
inline constexpr int kScratchDirectorySlot = kInterruptCleanupSlots - 1;
static_assert(kWorkingFileNames.size() <= static_cast<std::size_t>(kScratchDirectorySlot));

constexpr std::string_view workingFileName(WorkingFile kind) {
  return kWorkingFileNames[static_cast<std::size_t>(kind)];
}

// The working file of `kind` in a directory ("", "C:", or a path ending in
// a backslash).
std::string workingFilePath(WorkingFile kind, std::string_view directoryPart);

// True when `name` (one component, no directory) is the kind's name in any case.
bool isWorkingFileName(std::string_view name, WorkingFile kind);

// A working file in the interrupt table for the guard's lifetime.
class WorkingFileGuard {
 public:
  // Puts the working file of `kind` in `directoryPart` in the kind's slot,
  // whether or not the file exists yet (register it before creating it, so
  // that no moment of its life escapes the table). Throws what the file
  // system throws for a path it cannot take; nothing is registered then.
  WorkingFileGuard(FileSystem& fs, WorkingFile kind, std::string_view directoryPart);
  // Takes the file out of the table, unless renameTo() did; the file stays
  // on the disk as it is.
  ~WorkingFileGuard();
  WorkingFileGuard(const WorkingFileGuard&) = delete;
  WorkingFileGuard& operator=(const WorkingFileGuard&) = delete;

  const std::string& path() const { return path_; }

  // Gives the working file the name `to` (FileSystem::rename) and takes it
  // out of the table as one step that no signal comes between: until the
  // rename a signal deletes it, afterwards never. When the rename fails the
  // file stays in the table and the failure is thrown.
  void renameTo(const std::string& to);

 private:
  void release() noexcept;

  FileSystem& fs_;
  int slot_;
  std::string path_;
  bool registered_ = true;
};

}  // namespace quarvo
