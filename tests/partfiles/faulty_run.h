#pragma once
// The whole program over a file system that fails on request: a file whose
// reads fail (a bad sector), or a disk that fills up after so many bytes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Reading a file of this name (any directory, any case) fails.
  void failReadsOf(std::string name) { unreadable_ = std::move(name); }
  // The disk holds this many more bytes; the write that overruns it fails
  // after writing what fits.
  void diskFullAfter(std::uint64_t bytes) { spaceLeft_ = bytes; }

  FileInfo stat(const std::string& path) override { return inner_.stat(path); }
  std::unique_ptr<File> openForBytes(const std::string& path) override {
    return wrap(inner_.openForBytes(path), path);
  }
  std::unique_ptr<File> openForReading(const std::string& path) override {
    return wrap(inner_.openForReading(path), path);
  }
  std::unique_ptr<File> createExclusive(const std::string& path, std::uint32_t permissions) override {
    return wrap(inner_.createExclusive(path, permissions), path);
  }
  void remove(const std::string& path) override { inner_.remove(path); }
  std::string onDiskName(const std::string& path) override { return inner_.onDiskName(path); }
  void rename(const std::string& from, const std::string& to) override { inner_.rename(from, to); }
  bool link(const std::string& from, const std::string& to) override { return inner_.link(from, to); }
  void syncDirectoryOf(const std::string& path) override { inner_.syncDirectoryOf(path); }
  std::vector<DirectoryEntry> list(const std::string& directory) override { return inner_.list(directory); }

 private:
  class FaultyFile;
  std::unique_ptr<File> wrap(std::unique_ptr<File> file, const std::string& path);

  FileSystem& inner_;
  std::string unreadable_;
  std::optional<std::uint64_t> spaceLeft_;
};

// One run of the program in `directory`, over a FaultyFileSystem.
class FaultyRun {
 public:
  explicit FaultyRun(const std::filesystem::path& directory, std::map<char, std::string> driveRoots = {});

  FaultyFileSystem& fs() { return faulty_; }
  ScriptKeyboard& keys() { return keyboard_; }
  int run(const std::vector<std::string>& arguments);
  std::string screenText() const { return console_.screen().text(); }
  const std::vector<std::string>& commands() const { return interpreter_.texts; }

 private:
  VirtualClock clock_;
  ScriptKeyboard keyboard_{clock_};
  NullDisplay display_;
  Console console_{display_, keyboard_, clock_};
  PosixFileSystem posix_;
  FaultyFileSystem faulty_{posix_};
  BuiltinInterpreter builtin_{faulty_};
  RecordingInterpreter interpreter_{builtin_};
};

}  // namespace quarvo::testing
