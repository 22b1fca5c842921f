#include "support/failing_file_system.h"

#include <algorithm>

namespace quarvo::testing {

const char* operationName(FsOperation operation) {
  switch (operation) {
    case FsOperation::kOpen: return "open";
    case FsOperation::kRead: return "read";
    case FsOperation::kWrite: return "write";
    case FsOperation::kSync: return "sync";
    case FsOperation::kClose: return "close";
    case FsOperation::kRename: return "rename";
    case FsOperation::kRemove: return "remove";
    case FsOperation::kLink: return "link";
    case FsOperation::kLookUp: return "look up";
  }
  return "?";
}

// A file whose every operation goes through the counting of its file system.
class FailingFileSystem::FailingFile final : public File {
 public:
  FailingFile(FailingFileSystem& fs, std::unique_ptr<File> inner, std::string name)
      : fs_(fs), inner_(std::move(inner)), name_(std::move(name)) {}

  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    fs_.step(FsOperation::kRead, name_);
    return inner_->readAt(offset, buffer, n);
  }

  // A failing write has put down the first half of its bytes, as a real one
  // that stops part of the way may have.
  void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    if (fs_.shouldFail(FsOperation::kWrite, name_)) {
      inner_->writeAt(offset, buffer, n / 2);
      fs_.fail();
    }
    const std::size_t room = fs_.roomFor(n);
    inner_->writeAt(offset, buffer, room);
    if (room < n) throw FsError(FsErrorClass::kOther, "write " + name_ + ": no space left on device");
  }

  std::uint64_t length() override { return inner_->length(); }
  bool writable() const override { return inner_->writable(); }

  void sync() override {
    fs_.step(FsOperation::kSync, name_);
    inner_->sync();
  }

  // A failing close still gives the file up, as close(2) does.
  void close() override {
    if (closed_) return;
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
  bool closed_ = false;
};

void FailingFileSystem::failAt(std::uint64_t n, FsErrorClass errorClass, bool sticky) {
  failAt_ = n;
  errorClass_ = errorClass;
  sticky_ = sticky;
}

std::uint64_t FailingFileSystem::count(FsOperation operation) const {
  return static_cast<std::uint64_t>(std::count(kinds_.begin(), kinds_.end(), operation));
}

bool FailingFileSystem::shouldFail(FsOperation operation, const std::string& what) {
  log_.push_back(std::string(operationName(operation)) + " " + what);
  kinds_.push_back(operation);
  const std::uint64_t n = log_.size();
  const bool failing = failAt_ != 0 && (n == failAt_ || (sticky_ && n > failAt_));
  if (failing && failed_.empty()) failed_ = log_.back();
  return failing;
}

void FailingFileSystem::step(FsOperation operation, const std::string& what) {
  if (shouldFail(operation, what)) fail();
}

void FailingFileSystem::fail() const {
  throw FsError(errorClass_, "injected failure: " + failed_);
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
  return std::make_unique<FailingFile>(*this, inner_.openForBytes(path), path);
}

std::unique_ptr<File> FailingFileSystem::openForReading(const std::string& path) {
  step(FsOperation::kOpen, path);
  return std::make_unique<FailingFile>(*this, inner_.openForReading(path), path);
}

std::unique_ptr<File> FailingFileSystem::createExclusive(const std::string& path, std::uint32_t permissions) {
  step(FsOperation::kOpen, path);
  return std::make_unique<FailingFile>(*this, inner_.createExclusive(path, permissions), path);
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
  return hardLinks_ && inner_.link(from, to);
}

void FailingFileSystem::syncDirectoryOf(const std::string& path) {
  step(FsOperation::kSync, "directory of " + path);
  inner_.syncDirectoryOf(path);
}

std::vector<DirectoryEntry> FailingFileSystem::list(const std::string& directory) {
  step(FsOperation::kLookUp, "list " + directory);
  return inner_.list(directory);
}

}  // namespace quarvo::testing
