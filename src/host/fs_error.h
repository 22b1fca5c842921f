#pragma once
// The one error type of the file system and the command interpreter. Host
// errors are turned into these classes at the seam and nowhere else.

#include <stdexcept>
#include <string>

namespace quarvo {

enum class FsErrorClass {
  kBadFileName = 64,   // the form of a name is rejected ("*", "?", control characters)
  kAccess = 75,        // exists, but cannot be opened or written with the access asked for
  kPathNotFound = 76,  // a directory named in the path does not exist
  kOther = 255,        // everything else: disk full, I/O error, a failing command, ...
};

class FsError : public std::runtime_error {
 public:
  FsError(FsErrorClass cls, const std::string& what) : std::runtime_error(what), cls_(cls) {}
  // With a line for the user that names the file and says what is wrong,
  // for the troubles a DOS file system never had: a FIFO, a device or a
  // socket where a file should be, a directory that refuses new files.
  FsError(FsErrorClass cls, const std::string& what, std::string reason)
      : std::runtime_error(what), cls_(cls), reason_(std::move(reason)) {}
  FsErrorClass errorClass() const { return cls_; }
  int number() const { return static_cast<int>(cls_); }
  // The line for the user, or "" when the outcome's message says all.
  const std::string& reason() const { return reason_; }

 private:
  FsErrorClass cls_;
  std::string reason_;
};

// Maps an errno value of a failed host call onto the program's classes.
FsError fsErrorFromErrno(int err, const std::string& what);

// The access error for a FIFO, a socket or a device at `path` (a program
// name) where a file should be, with its line for the user.
inline FsError specialFileError(const std::string& path) {
  return FsError(FsErrorClass::kAccess, "not a file: " + path,
                 path + " is not a plain file (a FIFO, a socket or a device).");
}

}  // namespace quarvo
