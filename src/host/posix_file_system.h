#pragma once
// The file system of the host (Linux), under the program's DOS-style names.
//
// Mapping: "\" and "/" both separate directories and a leading one is the
// root. A drive "X:" followed by a separator is the host root, or the
// directory that the environment variable QUARVO_DRIVE_X names; "X:NAME" is
// NAME in the current directory. Any other ":" makes a bad file name.
//
// Each component is found by the name rules of host/dos_names.h: its exact
// name first, otherwise whatever the case of its ASCII letters (the first in
// byte order of those that differ only in case, the same file every time),
// then "GAME." as GAME. A name that does not exist yet is created as the
// program spelt it. Names are the host's bytes, whatever they hold.
//
// Names that are not there are looked for among the directory's entries as
// kept in memory (see DirectoryNames), so that a missing name does not read
// the whole directory each time.
//
// Errors: "*", "?" or a control character in a name is a bad file name; a
// missing directory on the way is path not found; a directory, FIFO or
// device opened as a file, and a write to a file that could only be opened
// for reading, are the access error; everything else is another failure.

#include <sys/stat.h>

#include <map>

#include "host/directory_names.h"
#include "host/dos_names.h"
#include "host/file_system.h"
#include "host/scratch_directory.h"

namespace quarvo {

class PosixFileSystem final : public FileSystem {
 public:
  struct Options {
    std::string currentDirectory = ".";     // what relative names start from
    std::map<char, std::string> driveRoots;  // 'C' -> host directory
  };
  // Drive roots from the QUARVO_DRIVE_X variables of the environment.
  static Options optionsFromEnvironment(std::string currentDirectory = ".");

  explicit PosixFileSystem(Options options);

  FileInfo stat(const std::string& path) override;
  std::unique_ptr<File> openForBytes(const std::string& path) override;
  // One open and its fstat for a name that is there as it is spelt.
  std::unique_ptr<File> openExisting(const std::string& path) override;
  std::unique_ptr<File> openForReading(const std::string& path) override;
  std::unique_ptr<File> createExclusive(const std::string& path,
                                        std::uint32_t permissions) override;
  void remove(const std::string& path) override;
  std::string onDiskName(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& from, const std::string& to) override;
  void syncDirectoryOf(const std::string& path) override;
  void removeOnInterrupt(int slot, const std::string& path) override;
  void keepOnInterrupt(int slot) override;
  // Under $TMPDIR or /tmp (see ScratchDirectory), named by its absolute path.
  std::optional<std::string> scratchDirectory() override;
  std::vector<DirectoryEntry> list(const std::string& directory) override;

  // The host path that a program name stands for (its last component need
  // not exist). Throws kBadFileName for a name with "*", "?" or control
  // characters and kPathNotFound for a missing directory on the way.
  std::string hostPath(const std::string& path) const;

  // How many times the entries of a directory were read from the host, for
  // look-ups and for listings.
  std::uint64_t directoryReads() const { return names_.reads() + listings_; }
  // How many of a directory's entries look-ups read before its kept names
  // follow the kernel's change notifications (see DirectoryNames::watchAfter).
  void watchDirectoriesAfter(std::uint64_t entries) { names_.watchAfter(entries); }

 private:
  class Folder;

  // The host path of one component in the host directory `parent`: the
  // entry that the name rules choose, else the name as spelt (or
  // kPathNotFound when it must exist).
  std::string resolveComponent(const std::string& parent, const std::string& name,
                               bool mustExist) const;
  // The host directory that holds the last component of a parsed path.
  std::string hostParent(const DosPath& parsed) const;

  // An existing file opened without following a link at its name: the file;
  // or no file, and `missing` when nothing is at the name (else it is a
  // link). Throws kAccess for what is no plain file, naming `shown` (its
  // program name) for the user when it is a FIFO, a socket or a device.
  struct Opened {
    std::unique_ptr<File> file;
    bool missing = false;
  };
  Opened openPlain(const std::string& host, const std::string& shown) const;

  // What stat() (or lstat()) says of a host path: from the look-up that just
  // found it or found it missing (a plain entry is its own target), else
  // asked afresh. Returns false when nothing is there; errno is set.
  bool statHost(const std::string& host, struct ::stat& st) const;
  bool lstatHost(const std::string& host, struct ::stat& st) const;
  void refuseIfNotPlain(const std::string& host) const;
  // The host path of a file about to be opened: the one that stat() has just
  // found for the same name, when nothing came in between, else looked up.
  std::string hostPathToOpen(const std::string& path) const;

  Options options_;
  ScratchDirectory scratch_;
  // The last entry that a look-up found by its exact name, with its lstat,
  // or found missing.
  mutable std::string foundHost_;
  mutable struct ::stat foundStat_ {};
  mutable bool foundMissing_ = false;
  // The name that the last call, a stat(), looked up, and its host path.
  mutable std::string statedPath_;
  mutable std::string statedHost_;
  mutable DirectoryNames names_;
  std::uint64_t listings_ = 0;
};

}  // namespace quarvo
