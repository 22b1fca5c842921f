#pragma once
// Takes write access from a file or directory for the rest of a scope; as
// root (who writes everywhere) through the immutable flag.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace quarvo::testing {

class Unwritable {
 public:
  explicit Unwritable(const std::filesystem::path& path) : path_(path) {
    if (::geteuid() == 0) {
      immutable_ = setImmutable(true);
      effective_ = immutable_;
    } else {
      ::chmod(path_.c_str(), std::filesystem::is_directory(path_) ? 0555 : 0444);
      effective_ = true;
    }
  }
  ~Unwritable() {
    if (immutable_) setImmutable(false);
    ::chmod(path_.c_str(), 0755);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;
  // False when write access could not be taken away here.
  bool effective() const { return effective_; }

 private:
  bool setImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::filesystem::path path_;
  bool immutable_ = false;
  bool effective_ = false;
};

}  // namespace quarvo::testing
