/*
 * Counts and logs the operations of an inner file system and makes chosen ones fail. A counted
 * call goes through step(), or through shouldFail() and then fail() where part of the work is
 * still done before the throw, as in a failing write or close. Files come back through wrap() as
 * FailingFile objects that share the counter, the log and the remaining space of the
 * FailingFileSystem, which must therefore outlive them. Counting starts with the object and is not
 * reset when a fault is set.
 */
#include "support/failing_file_system.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "host/dos_names.h"

namespace quarvo::testing {

const char* operationName(FsOperation operation) {
  switch (operation) {
    case FsOperation::kOpen: return "open";
    case FsOperation::kCreate: return "create";
    case FsOperation::kRead: return "read";
    case FsOperation::kWrite: return "write";
    case FsOperation::kSync: return "sync";
    case FsOperation::kClose: return "close";
    case FsOperation::kRename: return "rename";
    case FsOperation::kRemove: return "remove";
    case FsOperation::kLink: return "link";
    case FsOperation::kSyncDirectory: return "sync directory of";
    case FsOperation::kLookUp: return "look up";
  }
  return "?";
}

// A file whose every operation goes through the counting of its file system.
class FailingFileSystem::FailingFile final : public File {
 public:
  struct Faults {
    bool unreadable = false;  // every read throws
    bool readOnly = false;    // every write throws kAccess
  };

  FailingFile(FailingFileSystem& fs, std::unique_ptr<File> inner, std::string name, Faults faults)
      : fs_(fs), inner_(std::move(inner)), name_(std::move(name)), faults_(faults) {}

  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    fs_.step(FsOperation::kRead, name_);
    if (faults_.unreadable) throw FsError(FsErrorClass::kOther, "read " + name_ + ": input/output error");
    return inner_->readAt(offset, buffer, n);
  }

  // A failing write has put down the first half of its bytes, as a real one
  // that stops part of the way may have.
  void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    // shouldFail() and fail() are called apart so that the half write can come between them: of 5
    // bytes 2 are put down, of 1 byte none. The inner write adds nothing to this log, so fail()
    // still names this write.
    if (fs_.shouldFail(FsOperation::kWrite, name_)) {
      inner_->writeAt(offset, buffer, n / 2);
      fs_.fail();
    }
    // Checked after the counting, so a refused write is still logged, and before roomFor(), so it
    // uses up no space.
    if (faults_.readOnly) throw FsError(FsErrorClass::kAccess, "write " + name_ + ": opened for reading only");
    // With 30 bytes left and n = 100, room is 30: those bytes are written, then the write throws.
    // A write that fits exactly succeeds.
    const std::size_t room = fs_.roomFor(n);
    inner_->writeAt(offset, buffer, room);
    if (room < n) throw FsError(FsErrorClass::kOther, "write " + name_ + ": no space left on device");
  }

  std::uint64_t length() override { return inner_->length(); }
  bool writable() const override { return !faults_.readOnly && inner_->writable(); }

  void sync() override {
    fs_.step(FsOperation::kSync, name_);
    inner_->sync();
  }

  // A failing close still gives the file up, as close(2) does.
  void close() override {
    if (closed_) return;
    // Set before anything can throw, so that a second close after a failed one returns at once and
    // is not counted.
    closed_ = true;
    if (fs_.shouldFail(FsOperation::kClose, name_)) {
      try {
        inner_->close();
      } catch (const FsError&) {
      }
      fs_.fail();
    }
    inner_->close();
  }

 private:
  FailingFileSystem& fs_;
  std::unique_ptr<File> inner_;
  std::string name_;
  Faults faults_;
  bool closed_ = false;
};

namespace {

// The last component of a DOS-style or host path, in capitals.
std::string lastComponentUpper(const std::string& path) { return asciiUpperCased(splitFolderAndName(path).name); }

}  // namespace

void FailingFileSystem::failAt(std::uint64_t n, FsErrorClass errorClass, bool sticky) {
  failAt_ = n;
  errorClass_ = errorClass;
  sticky_ = sticky;
}

void FailingFileSystem::failCallsOf(FsOperation kind, std::uint64_t first, std::uint64_t last,
                                    FsErrorClass errorClass) {
  // Replaces an earlier range of the same kind. Calls already made count too: after two renames,
  // the next one is call 3.
  callFaults_[kind] = {first, last, errorClass};
}

std::uint64_t FailingFileSystem::count(FsOperation operation) const {
  return static_cast<std::uint64_t>(std::count(kinds_.begin(), kinds_.end(), operation));
}

bool FailingFileSystem::shouldFail(FsOperation operation, const std::string& what) {
  log_.push_back(std::string(operationName(operation)) + " " + what);
  kinds_.push_back(operation);
  const std::uint64_t n = log_.size();
  // The current operation is already in the log, so the first has n = 1. failAt(3) fails operation
  // 3 alone, with sticky also 4, 5 and so on.
  bool failing = failAt_ != 0 && (n == failAt_ || (sticky_ && n > failAt_));
  failingClass_ = errorClass_;
  // The range is looked at only when failAt() has not picked this operation, so the error class
  // given to failAt() wins where both apply.
  if (const auto range = callFaults_.find(operation); !failing && range != callFaults_.end()) {
    const std::uint64_t call = count(operation);
    failing = call >= range->second.first && call <= range->second.last;
    failingClass_ = range->second.errorClass;
  }
  if (failing && failed_.empty()) failed_ = log_.back();
  return failing;
}

void FailingFileSystem::step(FsOperation operation, const std::string& what) {
  if (shouldFail(operation, what)) fail();
}

// Uses the class and the log line left by the last shouldFail(), so no other counted operation may
// come between the two calls.
void FailingFileSystem::fail() const {
  throw FsError(failingClass_, "injected failure: " + log_.back());
}

std::unique_ptr<File> FailingFileSystem::wrap(std::unique_ptr<File> file, const std::string& path, bool forBytes) {
  // The faults are fixed when the file is opened: a later failReadsOf() or openFilesReadOnly()
  // leaves files that are already open as they were.
  const FailingFile::Faults faults{.unreadable = unreadable(path), .readOnly = forBytes && readOnlyFiles_};
  return std::make_unique<FailingFile>(*this, std::move(file), path, faults);
}

bool FailingFileSystem::unreadable(const std::string& path) const {
  return !unreadable_.empty() && lastComponentUpper(path) == lastComponentUpper(unreadable_);
}

std::size_t FailingFileSystem::roomFor(std::size_t n) {
  if (!spaceLeft_) return n;
  const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(n, *spaceLeft_));
  *spaceLeft_ -= room;
  return room;
}

FileInfo FailingFileSystem::stat(const std::string& path) {
  step(FsOperation::kLookUp, path);
  return inner_.stat(path);
}

std::unique_ptr<File> FailingFileSystem::openForBytes(const std::string& path) {
  step(FsOperation::kOpen, path);
  return wrap(inner_.openForBytes(path), path, true);
}

std::unique_ptr<File> FailingFileSystem::openForReading(const std::string& path) {
  step(FsOperation::kOpen, path);
  return wrap(inner_.openForReading(path), path, false);
}

std::unique_ptr<File> FailingFileSystem::createExclusive(const std::string& path, std::uint32_t permissions) {
  step(FsOperation::kCreate, path);
  return wrap(inner_.createExclusive(path, permissions), path, false);
}

void FailingFileSystem::remove(const std::string& path) {
  step(FsOperation::kRemove, path);
  inner_.remove(path);
}

std::string FailingFileSystem::onDiskName(const std::string& path) {
  step(FsOperation::kLookUp, path);
  return inner_.onDiskName(path);
}

void FailingFileSystem::rename(const std::string& from, const std::string& to) {
  step(FsOperation::kRename, from + " to " + to);
  inner_.rename(from, to);
}

bool FailingFileSystem::link(const std::string& from, const std::string& to) {
  step(FsOperation::kLink, from + " to " + to);
  // The attempt is counted, and can be made to fail, even without hard links; the inner link() is
  // then not called.
  return hardLinks_ && inner_.link(from, to);
}

void FailingFileSystem::syncDirectoryOf(const std::string& path) {
  step(FsOperation::kSyncDirectory, path);
  inner_.syncDirectoryOf(path);
}

std::vector<DirectoryEntry> FailingFileSystem::list(const std::string& directory) {
  step(FsOperation::kLookUp, "list " + directory);
  return inner_.list(directory);
}

}  // namespace quarvo::testing
