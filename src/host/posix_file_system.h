#pragma once
// The file system of the host (Linux), under the program's DOS-style names.
//
// Mapping: "\" and "/" both separate directories and a leading one is the
// root. A drive "X:" followed by a separator is the host root, or the
// directory that the environment variable QUARVO_DRIVE_X names; "X:NAME" is
// NAME in the current directory. Each component is found by its exact name
// first, otherwise case-insensitively (ASCII letters); when several names
// differ only in case, the first in byte order wins. A name that does not
// exist yet is created as the program spelt it. Host names are UTF-8: a name
// whose every character exists in CP437 is shown in CP437, any other keeps
// its bytes.

#include <map>

#include "host/file_system.h"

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
  std::unique_ptr<File> openForReading(const std::string& path) override;
  std::unique_ptr<File> createExclusive(const std::string& path,
                                        std::uint32_t permissions) override;
  void remove(const std::string& path) override;
  std::string onDiskName(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& from, const std::string& to) override;
  void syncDirectoryOf(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& directory) override;

  // The host path that a program name stands for. Throws kBadFileName for a
  // name with "*", "?" or control characters and kPathNotFound for a missing
  // directory on the way.
  std::string hostPath(const std::string& path) const;

  // Names at the boundary: host bytes to the program's CP437 and back.
  static std::string nameFromHost(const std::string& hostName);
  static std::string nameToHost(const std::string& name);

 private:
  std::string resolveComponent(const std::string& parent, const std::string& name,
                               bool mustExist) const;

  Options options_;
};

}  // namespace quarvo
