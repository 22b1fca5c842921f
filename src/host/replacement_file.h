#pragma once
// New content for a file, written where it cannot hurt: a working file in
// the same directory takes the bytes, is flushed, and only then is renamed
// over the file. Until that rename the old file is untouched; a failure on
// the way leaves no working file behind, and neither does a signal that ends
// the program: the working file is in the interrupt table from before it is
// created until the moment it takes the target's name.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/working_files.h"

namespace quarvo {

class ReplacementFile {
 public:
  // The checked form, for part files and copies: the working file is the
  // copy's (WorkingFile::kCopy) in the target's directory. An existing
  // target must be a plain, writable file (its mode bits are carried over);
  // a directory or a read-only file is refused with the access error, a
  // target of the working name itself with the bad file name error.
  ReplacementFile(FileSystem& fs, std::string target);
  // Writes through the working file of `working` in `directoryPart` (a file
  // of that name that a run cut short left behind is deleted first),
  // created exclusively with `permissions`, and checks nothing of the
  // target (the rewriter's form). Throws FsError when nothing can be
  // created.
  ReplacementFile(FileSystem& fs, std::string target, WorkingFile working, std::string_view directoryPart,
                  std::uint32_t permissions);
  // Closes and removes the working file unless commit() has run.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Where the new content goes (write it front to back).
  File& file() { return *file_; }

  // Flushes and closes the working file: the content is on the disk.
  void finishWriting();
  // finishWriting() when not done yet, then gives the working file the
  // target's name (an existing target keeps its exact name on disk) and
  // makes the name durable. Throws FsError; the target is then either the
  // old file or the complete new one.
  void commit();

 private:
  void createWorkingFile(WorkingFile working, std::string_view directoryPart, std::uint32_t permissions);

  FileSystem& fs_;
  std::string target_;
  std::optional<WorkingFileGuard> working_;  // from just before its creation until it takes the target's name
  std::unique_ptr<File> file_;
  bool written_ = false;
  bool committed_ = false;
};

// The directory part of a program path: "", "C:", or up to its last backslash.
std::string directoryOfPath(const std::string& path);

}  // namespace quarvo
