#pragma once
// A file system that fails on request, wrapped around any other one. It
// counts every operation (the operations of the files it opened included), so
// a test can make the 1st, 2nd, ... Nth of them fail and walk a failure
// through every step of a command. It can also run out of room after a number
// of bytes, and behave like a file system without hard links.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace quarvo::testing {

enum class FsOperation {
  kOpen,    // openForBytes, openForReading, createExclusive
  kRead,    // File::readAt
  kWrite,   // File::writeAt
  kSync,    // File::sync, syncDirectoryOf
  kClose,   // File::close of a file that is open
  kRename,
  kRemove,
  kLink,
  kLookUp,  // stat, onDiskName, list
};

// "open", "write", ...: for the messages of failing tests.
const char* operationName(FsOperation operation);

class FailingFileSystem final : public FileSystem {
 public:
  // `inner` must outlive this object and every file opened through it.
  explicit FailingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The `n`th operation from the start (1-based, as counted by operations())
  // throws an FsError of class `errorClass`; 0 means none. With `sticky`, every
  // operation after it fails as well (a disk that has gone away), otherwise
  // the ones after it succeed again.
  void failAt(std::uint64_t n, FsErrorClass errorClass = FsErrorClass::kOther, bool sticky = false);

  // Writes fail once `bytes` bytes in all have been written through this file
  // system: the write that crosses the limit puts down what still fits and
  // then throws "no space left", and so does every write after it.
  void runOutOfSpaceAfter(std::uint64_t bytes) { spaceLeft_ = bytes; }

  // link() answers false, like a file system without hard links (FAT).
  void withoutHardLinks() { hardLinks_ = false; }

  // Operations counted so far, the failing one included.
  std::uint64_t operations() const { return log_.size(); }
  // One line per operation: "write ~QUARVO.$$$", "rename A to B", ...
  const std::vector<std::string>& log() const { return log_; }
  // The line of the operation that was made to fail, "" while none has.
  const std::string& failedOperation() const { return failed_; }
  // How many operations of one kind were counted.
  std::uint64_t count(FsOperation operation) const;

  FileInfo stat(const std::string& path) override;
  std::unique_ptr<File> openForBytes(const std::string& path) override;
  std::unique_ptr<File> openForReading(const std::string& path) override;
  std::unique_ptr<File> createExclusive(const std::string& path, std::uint32_t permissions) override;
  void remove(const std::string& path) override;
  std::string onDiskName(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& from, const std::string& to) override;
  void syncDirectoryOf(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& directory) override;

 private:
  class FailingFile;

  // Counts the operation; true when it is the one (or one of those) to fail.
  bool shouldFail(FsOperation operation, const std::string& what);
  // Counts the operation and throws when it is to fail.
  void step(FsOperation operation, const std::string& what);
  [[noreturn]] void fail() const;
  // How many of `n` bytes a write may put down before the disk is full.
  std::size_t roomFor(std::size_t n);

  FileSystem& inner_;
  std::uint64_t failAt_ = 0;
  FsErrorClass errorClass_ = FsErrorClass::kOther;
  bool sticky_ = false;
  std::optional<std::uint64_t> spaceLeft_;
  bool hardLinks_ = true;
  std::vector<std::string> log_;
  std::vector<FsOperation> kinds_;
  std::string failed_;
};

}  // namespace quarvo::testing
