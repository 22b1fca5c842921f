#pragma once
// A file system held in memory, for tests that need no disk: DOS-style names
// found by the rules of host/dos_names.h (exact name first, else
// whatever the case, the first in byte order, "GAME." finding GAME), hard
// links, modes, a log of every operation, and failures on request.
//
// Every drive letter stands for the same tree; the current directory is the
// root unless the options name another. New files get their name as it was
// spelt, and a rename onto an existing file keeps that file's name.
// Failures have the classes the host's file system gives them: a missing
// directory on the way is path not found, a directory opened as a file or
// a write to a file without write access is the access error, a missing
// file opened or removed and a name that exists already are other failures.
//
// Files opened through it refer to it: it must outlive them. Test code
// plants files and looks at them with write(), read(), names() and the like:
// those take exact names, are not logged and never fail.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "support/bytes.h"

namespace quarvo::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  struct Options {
    std::string currentDirectory;  // from the root, "\" between names; "" is the root
    bool hardLinks = true;         // false: link() answers false, as on FAT
  };

  MemoryFileSystem() : MemoryFileSystem(Options{}) {}
  explicit MemoryFileSystem(Options options);
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // ---- For the test: exact names from the root, "\" or "/" between them ----
  // Writes a file, making the directories on the way; replaces what is there.
  void write(const std::string& path, const Bytes& bytes);
  void writeText(const std::string& path, const std::string& text);
  // Makes a directory and those on the way.
  void makeDirectory(const std::string& path);
  // The bytes of a file; throws std::out_of_range when there is none.
  Bytes read(const std::string& path) const;
  bool exists(const std::string& path) const;
  // The names in a directory (not below it), sorted by bytes; hidden ones included.
  std::vector<std::string> names(const std::string& directory = "") const;
  void setPermissions(const std::string& path, std::uint32_t permissions);
  std::uint32_t permissionsOf(const std::string& path) const;
  // True when both names are the one file (hard links).
  bool sameFile(const std::string& a, const std::string& b) const;
  // The files a signal would remove now (removeOnInterrupt), by slot.
  const std::map<int, std::string>& removedOnInterrupt() const { return onInterrupt_; }

  // ---- The log ----
  // One line per operation, in order, each path as the caller spelt it:
  //   "stat P", "open P" (for bytes; "open P (new)" when that created it),
  //   "open for reading P", "create P", "remove P", "on-disk name P",
  //   "rename A B", "link A B", "sync directory of P", "list D" ("list" for
  //   the current directory), "on interrupt remove N P", "on interrupt keep N",
  //   and of open files "sync P" and "close P".
  // Reads and writes of a file's bytes are not logged (they come in blocks),
  // but failOn() sees them as "read P" and "write P".
  const std::vector<std::string>& log() const { return log_; }
  // Only the lines of operations that ask to change the names ("create",
  // "open ... (new)", "remove", "rename", "link"), whether or not they did:
  // one that failed, or a link without hard links, is there as well.
  std::vector<std::string> changes() const;
  void clearLog() { log_.clear(); }

  // ---- Failures on request ----
  static constexpr int kAlways = -1;
  // The next `times` operations whose line begins with `linePrefix` ("rename
  // ~QUARVO.$$$", "write GAME.NES", "create") throw an FsError of class
  // `errorClass` and do nothing; kAlways: every one from now on. Several
  // requests stand side by side; the first that matches is used up.
  void failOn(std::string linePrefix, FsErrorClass errorClass = FsErrorClass::kOther, int times = 1);
  // The lines of the operations that were made to fail, in order.
  const std::vector<std::string>& failures() const { return failures_; }

  // ---- FileSystem ----
  FileInfo stat(const std::string& path) override;
  std::unique_ptr<File> openForBytes(const std::string& path) override;
  std::unique_ptr<File> openForReading(const std::string& path) override;
  std::unique_ptr<File> createExclusive(const std::string& path, std::uint32_t permissions = 0644) override;
  void remove(const std::string& path) override;
  std::string onDiskName(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& from, const std::string& to) override;
  void removeOnInterrupt(int slot, const std::string& path) override;
  void keepOnInterrupt(int slot) override;
  void syncDirectoryOf(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& directory) override;

 private:
  struct Node;
  struct Found;
  class MemoryFile;

  // Logs the operation (unless it is a read or write) and throws when a
  // request makes it fail.
  void step(const std::string& line, bool logged = true);
  // Where a program path leads: its directory (which must exist) and the
  // entry of its last component there, if any.
  Found locate(const std::string& path) const;
  std::shared_ptr<Node> existingFile(const std::string& path, const std::string& what) const;
  std::shared_ptr<Node> nodeAt(const std::string& exactPath) const;
  std::shared_ptr<Node> makeDirectories(const std::string& exactPath);

  struct Failure {
    std::string prefix;
    FsErrorClass errorClass;
    int times;
  };

  Options options_;
  std::shared_ptr<Node> root_;
  std::vector<std::string> log_;
  std::vector<Failure> requests_;
  std::vector<std::string> failures_;
  std::map<int, std::string> onInterrupt_;
};

}  // namespace quarvo::testing
