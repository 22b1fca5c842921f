#pragma once
// A file system that fails on request, wrapped around any other one. It
// counts every operation (the operations of the files it opened included), so
// a test can make the 1st, 2nd, ... Nth of them fail and walk a failure
// through every step of a command, or make the Nth call of one kind fail
// ("the second rename"). It can also run out of room after a number of bytes,
// have one file's reads fail, hand out files that cannot be written, and
// behave like a file system without hard links.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace quarvo::testing {

enum class FsOperation {
  kOpen,    // openForBytes, openForReading
  kCreate,  // createExclusive
  kRead,    // File::readAt
  kWrite,   // File::writeAt
  kSync,    // File::sync
  kClose,   // File::close of a file that is open
  kRename,
  kRemove,
  kLink,
  kSyncDirectory,  // syncDirectoryOf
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

  static constexpr std::uint64_t kEveryCall = std::numeric_limits<std::uint64_t>::max();
  // Calls `first` to `last` of `kind` (counted per kind, 1-based) throw an
  // FsError of class `errorClass`; the others of that kind succeed. Each kind
  // keeps its own range, and failAt() still applies beside them.
  void failCallsOf(FsOperation kind, std::uint64_t first = 1, std::uint64_t last = kEveryCall,
                   FsErrorClass errorClass = FsErrorClass::kOther);

  // Every read of a file of this name (the last component of the path, any
  // case, in any directory) throws, as a bad sector would.
  void failReadsOf(std::string name) { unreadable_ = std::move(name); }

  // Files opened for byte access can be read but not written, as a file
  // without write permission: writable() answers false and a write throws
  // kAccess. Files made with createExclusive stay writable.
  void openFilesReadOnly() { readOnlyFiles_ = true; }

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
  // Handed to the inner file system, neither counted nor ever failed: the
  // interrupt table is no part of the disk.
  void removeOnInterrupt(int slot, const std::string& path) override { inner_.removeOnInterrupt(slot, path); }
  void keepOnInterrupt(int slot) override { inner_.keepOnInterrupt(slot); }

 private:
  class FailingFile;

  // A range of calls of one kind that fail.
  struct CallRange {
    std::uint64_t first;
    std::uint64_t last;
    FsErrorClass errorClass;
  };

  // Counts the operation; true when it is the one (or one of those) to fail.
  bool shouldFail(FsOperation operation, const std::string& what);
  // Counts the operation and throws when it is to fail.
  void step(FsOperation operation, const std::string& what);
  // Throws the failure that shouldFail() just decided on.
  [[noreturn]] void fail() const;
  // Wraps a file the inner file system opened; `forBytes`: by openForBytes.
  std::unique_ptr<File> wrap(std::unique_ptr<File> file, const std::string& path, bool forBytes);
  // True when reads of `path` are to fail.
  bool unreadable(const std::string& path) const;
  // How many of `n` bytes a write may put down before the disk is full.
  std::size_t roomFor(std::size_t n);

  FileSystem& inner_;
  std::uint64_t failAt_ = 0;
  FsErrorClass errorClass_ = FsErrorClass::kOther;
  bool sticky_ = false;
  std::optional<std::uint64_t> spaceLeft_;
  bool hardLinks_ = true;
  std::map<FsOperation, CallRange> callFaults_;
  std::string unreadable_;
  bool readOnlyFiles_ = false;
  FsErrorClass failingClass_ = FsErrorClass::kOther;  // of the failure being thrown
  std::vector<std::string> log_;
  std::vector<FsOperation> kinds_;
  std::string failed_;
};

}  // namespace quarvo::testing
