/*
 * Wraps the files a file system opens so that reads of one named file throw and writes stop once a
 * byte budget is spent. wrap() settles at opening time whether a file is unreadable, while the
 * budget stays in the file system and its open files share it by reference, so the file system
 * must outlive them. run() plays one command line over it through a new Session.
 */
#include "partfiles/faulty_run.h"

#include <algorithm>

#include "driver/program.h"
#include "driver/session.h"

namespace quarvo::testing {
namespace {

// With no separator in the path find_last_of gives npos, and npos + 1 is 0, so the whole path is
// kept.
std::string lastComponentUpper(const std::string& path) {
  std::string name = path.substr(path.find_last_of("\\/:") + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

}  // namespace

class FaultyFileSystem::FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, bool unreadable, std::optional<std::uint64_t>& spaceLeft)
      : inner_(std::move(inner)), unreadable_(unreadable), spaceLeft_(spaceLeft) {}

  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (unreadable_) throw FsError(FsErrorClass::kOther, "read error");
    return inner_->readAt(offset, buffer, n);
  }
  void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    // With 10 bytes left, a write of 16 stores 10, sets the budget to 0 and throws; after that
    // even one byte fails, in whichever file it is written.
    if (spaceLeft_ && n > *spaceLeft_) {
      const std::size_t fits = static_cast<std::size_t>(*spaceLeft_);
      inner_->writeAt(offset, buffer, fits);
      *spaceLeft_ = 0;
      throw FsError(FsErrorClass::kOther, "disk full");
    }
    inner_->writeAt(offset, buffer, n);
    if (spaceLeft_) *spaceLeft_ -= n;
  }
  std::uint64_t length() override { return inner_->length(); }
  bool writable() const override { return inner_->writable(); }
  void sync() override { inner_->sync(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<File> inner_;
  bool unreadable_;
  std::optional<std::uint64_t>& spaceLeft_;
};

std::unique_ptr<File> FaultyFileSystem::wrap(std::unique_ptr<File> file, const std::string& path) {
  const bool unreadable = !unreadable_.empty() && lastComponentUpper(path) == lastComponentUpper(unreadable_);
  return std::make_unique<FaultyFile>(std::move(file), unreadable, spaceLeft_);
}

FaultyRun::FaultyRun(const std::filesystem::path& directory, std::map<char, std::string> driveRoots)
    : posix_(PosixFileSystem::Options{directory.string(), std::move(driveRoots)}) {}

int FaultyRun::run(const std::vector<std::string>& arguments) {
  Session session(console_, faulty_, interpreter_);
  return runProgram(session, arguments);
}

}  // namespace quarvo::testing
