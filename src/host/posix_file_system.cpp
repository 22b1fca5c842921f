#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"

namespace quarvo {

FsError fsErrorFromErrno(int err, const std::string& what) {
  const std::string text = what + ": " + std::strerror(err);
  switch (err) {
    case ENOENT: case ENOTDIR:
      return FsError(FsErrorClass::kPathNotFound, text);
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY:
      return FsError(FsErrorClass::kAccess, text);
    case ENAMETOOLONG: case EINVAL: case EILSEQ:
      return FsError(FsErrorClass::kBadFileName, text);
    default:
      return FsError(FsErrorClass::kOther, text);
  }
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

void checkName(const std::string& path) {
  for (unsigned char c : path) {
    if (c == '*' || c == '?' || c < 0x20) {
      throw FsError(FsErrorClass::kBadFileName, "bad file name: " + path);
    }
  }
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, bool writable, std::string name) : fd_(fd), writable_(writable), name_(std::move(name)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
      const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw fsErrorFromErrno(errno, "read " + name_);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    if (!writable_) throw FsError(FsErrorClass::kAccess, "write to read-only " + name_);
    std::size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < n) {
      const ssize_t put = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        throw fsErrorFromErrno(errno, "write " + name_);
      }
      done += static_cast<std::size_t>(put);
    }
  }

  bool writable() const override { return writable_; }

  std::uint64_t length() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw fsErrorFromErrno(errno, "stat " + name_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  void sync() override {
    if (writable_ && ::fsync(fd_) != 0) throw fsErrorFromErrno(errno, "sync " + name_);
  }

  void close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw fsErrorFromErrno(errno, "close " + name_);
  }

 private:
  int fd_;
  bool writable_;
  std::string name_;
};

// Opens with O_NONBLOCK so that a FIFO cannot hang the program, and accepts
// regular files only.
int openRegular(const std::string& host, int flags) {
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

PosixFileSystem::Options PosixFileSystem::optionsFromEnvironment(std::string currentDirectory) {
  Options options;
  options.currentDirectory = std::move(currentDirectory);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = std::string("QUARVO_DRIVE_") + letter;
    if (const char* value = std::getenv(variable.c_str()); value && *value) {
      options.driveRoots[letter] = value;
    }
  }
  return options;
}

PosixFileSystem::PosixFileSystem(Options options) : options_(std::move(options)) {}

std::string PosixFileSystem::nameFromHost(const std::string& hostName) {
  if (auto cp437 = utf8ToCp437(hostName)) return *cp437;
  return hostName;
}

std::string PosixFileSystem::nameToHost(const std::string& name) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return name;
  // A host name that CP437 could not show was kept as its bytes: give those back.
  if (isValidUtf8(name) && !utf8ToCp437(name)) return name;
  return cp437ToUtf8(name);
}

std::string PosixFileSystem::resolveComponent(const std::string& parent, const std::string& name,
                                              bool mustExist) const {
  if (name == "." || name == "..") return parent + "/" + name;
  const std::string exact = parent + "/" + nameToHost(name);
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  if (errno == ENOTDIR) throw fsErrorFromErrno(errno, parent);
  std::vector<std::string> matches;
  // An empty parent is the root ("/" + name).
  if (DIR* dir = ::opendir(parent.empty() ? "/" : parent.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string host = entry->d_name;
      if (host != "." && host != ".." && sameIgnoringCase(nameFromHost(host), name)) {
        matches.push_back(host);
      }
    }
    ::closedir(dir);
  } else if (errno == ENOENT || errno == ENOTDIR) {
    throw FsError(FsErrorClass::kPathNotFound, "path not found: " + parent);
  }
  if (!matches.empty()) return parent + "/" + *std::min_element(matches.begin(), matches.end());
  if (mustExist) throw FsError(FsErrorClass::kPathNotFound, "path not found: " + exact);
  return exact;
}

std::string PosixFileSystem::hostPath(const std::string& path) const {
  checkName(path);
  std::size_t pos = 0;
  std::string host = options_.currentDirectory;
  const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                        std::isalpha(static_cast<unsigned char>(path[0]));
  if (hasDrive) pos = 2;
  if (pos < path.size() && isSeparator(path[pos])) {
    host = "";
    if (hasDrive) {
      auto root = options_.driveRoots.find(asciiUpper(path[0]));
      if (root != options_.driveRoots.end()) host = root->second;
    }
  } else if (path.find(':', pos) != std::string::npos) {
    throw FsError(FsErrorClass::kBadFileName, "bad file name: " + path);
  }
  std::vector<std::string> components;
  std::string current;
  for (std::size_t i = pos; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current.push_back(path[i]);
    }
  }
  if (components.empty()) return host.empty() ? "/" : host;
  for (std::size_t i = 0; i < components.size(); ++i) {
    host = resolveComponent(host, components[i], i + 1 < components.size());
  }
  return host;
}

FileInfo PosixFileSystem::stat(const std::string& path) {
  const std::string host = hostPath(path);
  struct stat st {};
  FileInfo info;
  if (::stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return info;
    throw fsErrorFromErrno(errno, host);
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.permissions = st.st_mode & 07777;
  info.kind = S_ISREG(st.st_mode)   ? FileInfo::Kind::kRegular
              : S_ISDIR(st.st_mode) ? FileInfo::Kind::kDirectory
                                    : FileInfo::Kind::kOther;
  return info;
}

std::unique_ptr<File> PosixFileSystem::openForBytes(const std::string& path) {
  const std::string host = hostPath(path);
  int fd = openRegular(host, O_RDWR | O_CREAT);
  bool writable = true;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = openRegular(host, O_WRONLY | O_CREAT);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = openRegular(host, O_RDONLY);
    writable = false;
  }
  if (fd < 0) throw fsErrorFromErrno(errno, "open " + host);
  return std::make_unique<PosixFile>(fd, writable, host);
}

std::unique_ptr<File> PosixFileSystem::openForReading(const std::string& path) {
  const std::string host = hostPath(path);
  const int fd = openRegular(host, O_RDONLY);
  if (fd < 0) throw fsErrorFromErrno(errno, "open " + host);
  return std::make_unique<PosixFile>(fd, false, host);
}

std::unique_ptr<File> PosixFileSystem::createExclusive(const std::string& path, std::uint32_t permissions) {
  const std::string host = hostPath(path);
  const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw fsErrorFromErrno(errno, "create " + host);
  ::fchmod(fd, permissions & 07777);
  return std::make_unique<PosixFile>(fd, true, host);
}

void PosixFileSystem::remove(const std::string& path) {
  const std::string host = hostPath(path);
  if (::unlink(host.c_str()) != 0) throw fsErrorFromErrno(errno, "delete " + host);
}

std::string PosixFileSystem::onDiskName(const std::string& path) {
  const std::string host = hostPath(path);
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0) return path;
  const std::size_t hostSlash = host.find_last_of('/');
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t keep = slash != std::string::npos ? slash + 1
                           : (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  return path.substr(0, keep) + nameFromHost(host.substr(hostSlash + 1));
}

void PosixFileSystem::rename(const std::string& from, const std::string& to) {
  const std::string hostFrom = hostPath(from);
  const std::string hostTo = hostPath(to);
  if (::rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
    throw fsErrorFromErrno(errno, "rename " + hostFrom + " to " + hostTo);
  }
}

bool PosixFileSystem::link(const std::string& from, const std::string& to) {
  const std::string hostFrom = hostPath(from);
  const std::string hostTo = hostPath(to);
  if (::link(hostFrom.c_str(), hostTo.c_str()) == 0) return true;
  if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK || errno == EXDEV) {
    return false;
  }
  throw fsErrorFromErrno(errno, "link " + hostFrom + " to " + hostTo);
}

void PosixFileSystem::syncDirectoryOf(const std::string& path) {
  std::string host = hostPath(path);
  const auto slash = host.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw fsErrorFromErrno(errno, "open " + directory);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL) throw fsErrorFromErrno(err, "sync " + directory);
}

std::vector<DirectoryEntry> PosixFileSystem::list(const std::string& directory) {
  const std::string host = directory.empty() ? options_.currentDirectory : hostPath(directory);
  DIR* dir = ::opendir(host.c_str());
  if (!dir) throw fsErrorFromErrno(errno, "list " + host);
  std::vector<DirectoryEntry> entries;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    struct stat st {};
    const bool isDirectory = ::stat((host + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({nameFromHost(name), isDirectory});
  }
  ::closedir(dir);
  return entries;
}

}  // namespace quarvo
