#pragma once
// A file system that fails on request, for walking a failure through every
// step of a rewrite, and a whole-program run on top of any file system.

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "driver/program.h"
#include "host/builtin_interpreter.h"
#include "host/file_system.h"

namespace quarvo::testing::repair {

// The operations a fault can be put on. kWrite, kSync and kClose act on files
// made with createExclusive only.
enum class Step { kCreate, kWrite, kSync, kClose, kLink, kRename, kRemove, kSyncDirectory };

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& real) : real_(real) {}

  // Calls `first` to `last` of `step` (counting from 1) fail.
  void failCalls(Step step, int first = 1, int last = INT_MAX, FsErrorClass errorClass = FsErrorClass::kOther) {
    faults_[step] = {first, last, errorClass};
  }
  // Writes to a new file fail once it would grow past `bytes` (a full disk).
  void fullAfter(std::uint64_t bytes) { room_ = bytes; }
  // link() answers that there are no hard links (FAT).
  bool hardLinks = true;
  // Files opened for byte access can be read but not written.
  bool readOnlyFiles = false;

  FileInfo stat(const std::string& path) override { return real_.stat(path); }
  std::unique_ptr<File> openForBytes(const std::string& path) override {
    auto file = real_.openForBytes(path);
    if (!readOnlyFiles) return file;
    return std::make_unique<ReadOnlyFile>(std::move(file));
  }
  std::unique_ptr<File> openForReading(const std::string& path) override { return real_.openForReading(path); }
  std::unique_ptr<File> createExclusive(const std::string& path, std::uint32_t permissions) override {
    fault(Step::kCreate, "create " + path);
    return std::make_unique<NewFile>(*this, real_.createExclusive(path, permissions));
  }
  void remove(const std::string& path) override {
    fault(Step::kRemove, "remove " + path);
    real_.remove(path);
  }
  std::string onDiskName(const std::string& path) override { return real_.onDiskName(path); }
  void rename(const std::string& from, const std::string& to) override {
    fault(Step::kRename, "rename " + from);
    real_.rename(from, to);
  }
  bool link(const std::string& from, const std::string& to) override {
    fault(Step::kLink, "link " + from);
    return hardLinks && real_.link(from, to);
  }
  void syncDirectoryOf(const std::string& path) override {
    fault(Step::kSyncDirectory, "sync directory of " + path);
    real_.syncDirectoryOf(path);
  }
  std::vector<DirectoryEntry> list(const std::string& directory) override { return real_.list(directory); }

 private:
  struct Fault {
    int first;
    int last;
    FsErrorClass errorClass;
  };

  void fault(Step step, const std::string& what) {
    const int call = ++calls_[step];
    const auto it = faults_.find(step);
    if (it != faults_.end() && call >= it->second.first && call <= it->second.last) throw FsError(it->second.errorClass, "injected: " + what);
  }

  class NewFile final : public File {
   public:
    NewFile(FaultyFileSystem& fs, std::unique_ptr<File> inner) : fs_(fs), inner_(std::move(inner)) {}
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
      return inner_->readAt(offset, buffer, n);
    }
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
      fs_.fault(Step::kWrite, "write");
      if (offset + n > fs_.room_) {
        if (offset < fs_.room_) inner_->writeAt(offset, buffer, static_cast<std::size_t>(fs_.room_ - offset));
        throw FsError(FsErrorClass::kOther, "injected: no room left on the disk");
      }
      inner_->writeAt(offset, buffer, n);
    }
    std::uint64_t length() override { return inner_->length(); }
    bool writable() const override { return inner_->writable(); }
    void sync() override {
      fs_.fault(Step::kSync, "sync");
      inner_->sync();
    }
    void close() override {
      fs_.fault(Step::kClose, "close");
      inner_->close();
    }

   private:
    FaultyFileSystem& fs_;
    std::unique_ptr<File> inner_;
  };

  class ReadOnlyFile final : public File {
   public:
    explicit ReadOnlyFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
      return inner_->readAt(offset, buffer, n);
    }
    void writeAt(std::uint64_t, const void*, std::size_t) override {
      throw FsError(FsErrorClass::kAccess, "injected: read-only file");
    }
    std::uint64_t length() override { return inner_->length(); }
    bool writable() const override { return false; }
    void sync() override {}
    void close() override { inner_->close(); }

   private:
    std::unique_ptr<File> inner_;
  };

  FileSystem& real_;
  std::map<Step, Fault> faults_;
  std::map<Step, int> calls_;
  std::uint64_t room_ = UINT64_MAX;
};

// The whole program on a given file system, keys in, screen out.
class ProgramOn {
 public:
  explicit ProgramOn(FileSystem& fs) : fs_(fs) {}
  ScriptKeyboard& keys() { return keyboard_; }
  int run(const std::vector<std::string>& arguments) {
    Session session(console_, fs_, interpreter_);
    return runProgram(session, arguments);
  }
  std::string screenText() const { return console_.screen().text(); }

 private:
  FileSystem& fs_;
  VirtualClock clock_;
  ScriptKeyboard keyboard_{clock_};
  NullDisplay display_;
  Console console_{display_, keyboard_, clock_};
  BuiltinInterpreter interpreter_{fs_};
};

}  // namespace quarvo::testing::repair
