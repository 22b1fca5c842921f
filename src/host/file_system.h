#pragma once
// The file system as the program sees it: DOS-style names (backslash paths,
// an optional drive letter, names found whatever their case), byte access by
// position, delete and rename. Every failure is an FsError.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/fs_error.h"

namespace quarvo {

// An open file. Positions and lengths are 64-bit.
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at offset; returns how many there were (fewer at the end).
  virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
  // Writes n bytes at offset, extending the file when it lies past the end.
  // Throws kAccess when the file was opened for reading only.
  virtual void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) = 0;
  virtual std::uint64_t length() = 0;
  // False when the file could only be opened for reading.
  virtual bool writable() const = 0;
  // Flushes what was written to the disk.
  virtual void sync() = 0;
  // Closes the file; an error of the last writes shows here. Closing twice does nothing.
  virtual void close() = 0;

  // Sets aside room on the disk for `size` bytes of this file without
  // changing its length, where the file system can: the disk fills before
  // any byte is written rather than halfway, and the file lies in one piece.
  // A file system that cannot is no failure.
  virtual void reserve(std::uint64_t /*size*/) {}

  // Copies up to n bytes from `from` in this file to `to` in `destination`
  // without passing them through the program, where the host can (both files
  // on the host's disk). Returns how many it copied, fewer only at this
  // file's end, or nothing when this pair of files cannot copy that way.
  virtual std::optional<std::uint64_t> copyTo(File& /*destination*/, std::uint64_t /*from*/,
                                              std::uint64_t /*to*/, std::uint64_t /*n*/) {
    return std::nullopt;
  }
};

// Copies up to n bytes from `from` in `source` to `to` in `destination`, in
// the kernel where it can, else through 1 MiB blocks. Returns how many bytes
// it copied: fewer only when the source ends first.
std::uint64_t copyBetweenFiles(File& source, std::uint64_t from, File& destination, std::uint64_t to,
                               std::uint64_t n);

struct FileInfo {
  enum class Kind { kMissing, kRegular, kDirectory, kOther };
  Kind kind = Kind::kMissing;
  std::uint64_t size = 0;
  std::uint32_t permissions = 0644;  // the file's mode bits
};

struct DirectoryEntry {
  std::string name;  // the name's bytes, as the host has them
  bool isDirectory = false;  // a directory, or a link to one
  bool isLink = false;       // a symbolic link (a walk does not descend through it)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What the name denotes. A missing parent directory throws kPathNotFound.
  virtual FileInfo stat(const std::string& path) = 0;

  // Opens a file for byte access: read-write, else write-only, else read-only;
  // a missing file is created empty. Throws kAccess when every mode is refused
  // (a directory, say).
  virtual std::unique_ptr<File> openForBytes(const std::string& path) = 0;

  // Opens an existing file for byte access as openForBytes does, but creates
  // nothing: nothing when the name is missing. Throws kAccess for a directory
  // or anything else that is no plain file. By default a stat, then the open.
  virtual std::unique_ptr<File> openExisting(const std::string& path) {
    const FileInfo info = stat(path);
    if (info.kind == FileInfo::Kind::kMissing) return nullptr;
    if (info.kind != FileInfo::Kind::kRegular) throw FsError(FsErrorClass::kAccess, "not a file: " + path);
    return openForBytes(path);
  }

  // Opens an existing file for reading only.
  virtual std::unique_ptr<File> openForReading(const std::string& path) = 0;

  // Creates a new, empty file for writing. Fails when the name exists already
  // (never follows a link planted at the name). `permissions` are applied
  // exactly, whatever the umask.
  virtual std::unique_ptr<File> createExclusive(const std::string& path,
                                                std::uint32_t permissions = 0644) = 0;

  virtual void remove(const std::string& path) = 0;

  // The path with its last component spelt exactly as the existing file's name
  // on disk; unchanged when it does not exist.
  virtual std::string onDiskName(const std::string& path) = 0;

  // Gives `from` the name `to` in one step, replacing a file of that name.
  // An existing target keeps its exact name on disk.
  virtual void rename(const std::string& from, const std::string& to) = 0;

  // Makes `to` a second name (hard link) of `from`. Returns false when the
  // file system has no hard links; throws on any other failure.
  virtual bool link(const std::string& from, const std::string& to) = 0;

  // Asks that the named file be deleted if a signal ends the program while
  // it exists (in a slot of the interrupt table, one per kind of working
  // file: see WorkingFileGuard, which alone calls these), or no longer
  // (keep). Nothing by default.
  virtual void removeOnInterrupt(int /*slot*/, const std::string& /*path*/) {}
  virtual void keepOnInterrupt(int /*slot*/) {}

  // A directory of the program's own, outside the user's directories, for
  // working files that need not lie anywhere in particular: its program path
  // with a trailing backslash. Made on the first call; it goes, with what
  // is left in it, when the file system does or a signal ends the program.
  // Nothing when the file system has no such place.
  virtual std::optional<std::string> scratchDirectory() { return std::nullopt; }

  // Makes the names in the directory that holds `path` durable.
  virtual void syncDirectoryOf(const std::string& path) = 0;

  // The entries of a directory (the empty text is the current directory),
  // hidden ones (names beginning with ".") left out, in no particular order.
  virtual std::vector<DirectoryEntry> list(const std::string& directory) = 0;
};

}  // namespace quarvo
