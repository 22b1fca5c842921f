#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/interrupt_cleanup.h"
#include "base/text.h"
#include "host/dos_names.h"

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

// The last component of a path that has been resolved already: when it is
// missing the file is missing, which is no missing directory.
FsError fileErrorFromErrno(int err, const std::string& what) {
  if (err == ENOENT) return FsError(FsErrorClass::kOther, what + ": no such file");
  return fsErrorFromErrno(err, what);
}

std::string joinHost(const std::string& parent, const std::string& name) {
  return (!parent.empty() && parent.back() == '/') ? parent + name : parent + "/" + name;
}

bool isAccessRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY; }

// Written bytes are handed to the disk every this many, while the writing
// goes on: the final sync then waits for the last of them only, instead of
// the disk taking them all after the copy.
constexpr std::uint64_t kWriteBehind = 16 * 1024 * 1024;

// The page size that the kernel's page cache works in.
constexpr std::uint64_t kPageSize = 4096;

class PosixFile final : public File {
 public:
  // `length` is the file's length at the open: the program is its only
  // writer while it has it open, so the length is kept up to date here
  // instead of asking the kernel each time.
  //
  // A file opened for reading that the program may well only read (an image
  // the walk checks) is `upgradable`: it is opened again for reading and
  // writing by its name (no link followed) when it is first asked to write
  // or whether it can, and that open must find the very same file. Opening
  // for writing costs the kernel more than opening for reading, and most
  // images are only read.
  PosixFile(int fd, bool writable, std::string name, std::uint64_t length, bool upgradable = false)
      : fd_(fd), writable_(writable), upgradable_(upgradable && !writable), name_(std::move(name)), length_(length) {}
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
      if (offset + done >= length_) break;  // the end: no second read to find it
    }
    return done;
  }

  void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    if (!writable()) throw FsError(FsErrorClass::kAccess, "write to read-only " + name_);
    std::size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < n) {
      const ssize_t put = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        throw fsErrorFromErrno(errno, "write " + name_);
      }
      // No progress and no error: the disk takes nothing more.
      if (put == 0) throw FsError(FsErrorClass::kOther, "write " + name_ + ": nothing written");
      done += static_cast<std::size_t>(put);
    }
    length_ = std::max(length_, offset + n);
    wrote(offset, n);
  }

  bool writable() const override {
    if (upgradable_) upgrade();
    return writable_;
  }

  std::uint64_t length() override { return length_; }

  void reserve(std::uint64_t size) override {
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return;
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) throw fsErrorFromErrno(errno, "reserve " + name_);
  }

  std::optional<std::uint64_t> copyTo(File& destination, std::uint64_t from, std::uint64_t to,
                                      std::uint64_t n) override {
    auto* target = dynamic_cast<PosixFile*>(&destination);
    if (!target || !target->writable()) return std::nullopt;
    // Bytes that move to another place within a page (a trainer put in, a
    // header taken off) would reach the new file in pieces of pages, which
    // the page cache keeps and writes back in small pieces: the program
    // copies those in large blocks instead, unless the copy stays on a
    // server that does it at no cost to this machine.
    if ((from - to) % kPageSize != 0 && !target->onSharedFileSystem()) return std::nullopt;
    auto in = static_cast<off_t>(from);
    auto out = static_cast<off_t>(to);
    std::uint64_t done = 0;
    while (done < n) {
      const auto piece = static_cast<std::size_t>(std::min(n - done, kWriteBehind));
      const ssize_t copied = ::copy_file_range(fd_, &in, target->fd_, &out, piece, 0);
      if (copied < 0) {
        if (errno == EINTR) continue;
        // A kernel or file system that cannot: the caller copies by blocks.
        if (done == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
          return std::nullopt;
        }
        throw fsErrorFromErrno(errno, "copy " + name_ + " to " + target->name_);
      }
      if (copied == 0) break;
      target->wrote(to + done, static_cast<std::uint64_t>(copied));
      done += static_cast<std::uint64_t>(copied);
    }
    target->length_ = std::max(target->length_, to + done);
    return done;
  }

  void sync() override {
    if (writable_ && ::fsync(fd_) != 0) throw fsErrorFromErrno(errno, "sync " + name_);
    behindFrom_ = behindTo_ = 0;
  }

  void close() override {
    upgradable_ = false;
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw fsErrorFromErrno(errno, "close " + name_);
  }

 private:
  // Counts bytes written front to back; each kWriteBehind of them are handed
  // to the disk at once, without waiting (a failure shows at the sync).
  void wrote(std::uint64_t offset, std::uint64_t n) {
    if (offset != behindTo_) behindFrom_ = offset;
    behindTo_ = offset + n;
    if (behindTo_ - behindFrom_ < kWriteBehind) return;
    (void)::sync_file_range(fd_, static_cast<off_t>(behindFrom_), static_cast<off_t>(behindTo_ - behindFrom_),
                            SYNC_FILE_RANGE_WRITE);
    behindFrom_ = behindTo_;
  }

  bool onSharedFileSystem() const {
    struct statfs fs {};
    return ::fstatfs(fd_, &fs) == 0 && isSharedFileSystem(fs.f_type);
  }

  // Opens the name again for reading and writing, in place of the open for
  // reading, when the name still leads to the same plain file; the file stays
  // read-only when write access is refused or the name leads elsewhere now.
  void upgrade() const {
    upgradable_ = false;
    const int fd = ::open(name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY || errno == ELOOP ||
          errno == ENOENT) {
        return;
      }
      throw fsErrorFromErrno(errno, "open " + name_);
    }
    struct stat was {}, now {};
    if (::fstat(fd_, &was) != 0 || ::fstat(fd, &now) != 0 || was.st_dev != now.st_dev || was.st_ino != now.st_ino) {
      ::close(fd);
      return;
    }
    ::close(fd_);
    fd_ = fd;
    writable_ = true;
  }

  mutable int fd_;
  mutable bool writable_;
  mutable bool upgradable_;
  std::string name_;
  std::uint64_t length_;
  std::uint64_t behindFrom_ = 0;  // the run of writes not yet handed to the disk
  std::uint64_t behindTo_ = 0;
};


// Opens an existing name. O_NONBLOCK keeps a FIFO from hanging the program;
// what turns out not to be a plain file is closed again, and is the access
// error (naming `shown`, a program name, for the user when it is no
// directory and `shown` is given). On a plain file O_NONBLOCK changes
// nothing, so it stays. `flags` may add O_NOFOLLOW. Returns -1 with errno
// set when the open fails; sets `length` otherwise.
int openHostFile(const std::string& host, int flags, std::uint64_t& length, const std::string* shown = nullptr) {
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (shown && !S_ISDIR(st.st_mode)) throw specialFileError(*shown);
    throw FsError(FsErrorClass::kAccess, "not a file: " + host);
  }
  length = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// The ways a file is opened for byte access, in the order they are tried.
struct OpenMode {
  int flags;
  bool writable;
};
constexpr std::array<OpenMode, 3> kOpenModes = {{{O_RDWR, true}, {O_WRONLY, true}, {O_RDONLY, false}}};

// Creates a missing file; never through a link planted at its name.
int createNew(const std::string& host, int flags, mode_t mode) {
  return ::open(host.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// The entry's kind from the directory itself where the file system says it,
// so that listing a large tree costs no look-up per plain file.
DirectoryEntry entryOf(const std::string& directory, const dirent& entry) {
  DirectoryEntry result{entry.d_name, entry.d_type == DT_DIR, entry.d_type == DT_LNK};
  if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
    const std::string full = joinHost(directory, entry.d_name);
    struct stat st {};
    result.isLink = ::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    result.isDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return result;
}

FileInfo::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileInfo::Kind::kRegular;
  if (S_ISDIR(mode)) return FileInfo::Kind::kDirectory;
  return FileInfo::Kind::kOther;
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

PosixFileSystem::PosixFileSystem(Options options) : options_(std::move(options)) {
  if (options_.currentDirectory.empty()) options_.currentDirectory = ".";
}

// A host directory's names, as the name rules ask for them: an exact name by
// its lstat (which is kept for what comes next), any case from the kept names.
class PosixFileSystem::Folder final : public FolderNames {
 public:
  Folder(const PosixFileSystem& fs, const std::string& parent) : fs_(fs), parent_(parent) {}

  bool has(const std::string& name) override {
    const std::string host = joinHost(parent_, name);
    struct stat st {};
    if (::lstat(host.c_str(), &st) == 0) {
      fs_.foundHost_ = host;
      fs_.foundStat_ = st;
      fs_.foundMissing_ = false;
      return true;
    }
    if (errno != ENOENT) throw fsErrorFromErrno(errno, host);
    fs_.foundHost_ = host;
    fs_.foundMissing_ = true;
    return false;
  }

  std::optional<std::string> firstOfCase(const std::string& upper) override { return fs_.names_.find(parent_, upper); }

 private:
  const PosixFileSystem& fs_;
  const std::string& parent_;
};

std::string PosixFileSystem::resolveComponent(const std::string& parent, const std::string& name,
                                              bool mustExist) const {
  if (name == "." || name == "..") return joinHost(parent, name);
  Folder folder(*this, parent);
  if (const auto found = chooseEntry(folder, name)) return joinHost(parent, *found);
  if (mustExist) throw FsError(FsErrorClass::kPathNotFound, "path not found: " + joinHost(parent, name));
  // A name that is not there is created as it is spelt.
  return joinHost(parent, name);
}

std::string PosixFileSystem::hostParent(const DosPath& parsed) const {
  std::string host = options_.currentDirectory;
  if (parsed.fromRoot) {
    host = "/";
    if (parsed.drive) {
      auto root = options_.driveRoots.find(*parsed.drive);
      if (root != options_.driveRoots.end()) host = root->second;
    }
  }
  for (std::size_t i = 0; i + 1 < parsed.components.size(); ++i) {
    host = resolveComponent(host, parsed.components[i], true);
  }
  return host;
}

std::string PosixFileSystem::hostPath(const std::string& path) const {
  foundHost_.clear();
  statedPath_.clear();
  const DosPath parsed = parseDosPath(path);
  const std::string parent = hostParent(parsed);
  if (parsed.components.empty()) return parent;
  return resolveComponent(parent, parsed.components.back(), false);
}

bool PosixFileSystem::statHost(const std::string& host, struct ::stat& st) const {
  if (host == foundHost_ && (foundMissing_ || !S_ISLNK(foundStat_.st_mode))) return lstatHost(host, st);
  return ::stat(host.c_str(), &st) == 0;
}

bool PosixFileSystem::lstatHost(const std::string& host, struct ::stat& st) const {
  if (host != foundHost_) return ::lstat(host.c_str(), &st) == 0;
  if (foundMissing_) {
    errno = ENOENT;
    return false;
  }
  st = foundStat_;
  return true;
}

// A file is opened right after stat() said what it is (the walk's existence
// test): the name is not looked up a second time. The open itself checks
// again (fstat) that it got a plain file.
std::string PosixFileSystem::hostPathToOpen(const std::string& path) const {
  if (statedPath_.empty() || path != statedPath_) return hostPath(path);
  statedPath_.clear();
  return statedHost_;
}

// Anything but a plain file (a directory, a FIFO, a device) is refused
// before it is opened: opening a FIFO could block and opening a device can
// act on it.
void PosixFileSystem::refuseIfNotPlain(const std::string& host) const {
  struct stat st {};
  if (statHost(host, st)) {
    if (!S_ISREG(st.st_mode)) throw FsError(FsErrorClass::kAccess, "not a file: " + host);
  } else if (errno != ENOENT) {
    throw fsErrorFromErrno(errno, "open " + host);
  }
}

FileInfo PosixFileSystem::stat(const std::string& path) {
  const std::string host = hostPath(path);
  struct stat st {};
  FileInfo info;
  if (!statHost(host, st)) {
    // A missing name (or a link to nothing) is simply missing.
    if (errno == ENOENT) return info;
    throw fsErrorFromErrno(errno, host);
  }
  statedPath_ = path;
  statedHost_ = host;
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.permissions = st.st_mode & 07777;
  info.kind = kindOf(st.st_mode);
  return info;
}

std::unique_ptr<File> PosixFileSystem::openForBytes(const std::string& path) {
  const std::string host = hostPathToOpen(path);
  refuseIfNotPlain(host);
  int firstRefusal = 0;
  for (const OpenMode& mode : kOpenModes) {
    std::uint64_t length = 0;
    int fd = openHostFile(host, mode.flags, length);
    if (fd < 0 && errno == ENOENT) {
      fd = createNew(host, mode.flags, 0666);
      if (fd < 0 && errno == EEXIST) {
        // Something appeared at the name: a link to nowhere, or a race.
        throw FsError(FsErrorClass::kAccess, "open " + host + ": a link or a new file in the way");
      }
    }
    if (fd >= 0) return std::make_unique<PosixFile>(fd, mode.writable, host, length);
    if (!isAccessRefusal(errno)) throw fileErrorFromErrno(errno, "open " + host);
    if (firstRefusal == 0) firstRefusal = errno;
  }
  // The first refusal says most (the write access that was asked for).
  throw fsErrorFromErrno(firstRefusal, "open " + host);
}

// The name as it stands is opened at once, with no look-up before it: the
// open (no link followed, no blocking) and its fstat prove a plain file. Only
// a name that is not there exactly is looked up by the name rules, and only
// a link takes the way of a look-up and a stat of what it leads to.
std::unique_ptr<File> PosixFileSystem::openExisting(const std::string& path) {
  foundHost_.clear();
  statedPath_.clear();
  const DosPath parsed = parseDosPath(path);
  const std::string parent = hostParent(parsed);
  if (parsed.components.empty() || parsed.components.back() == "." || parsed.components.back() == "..") {
    throw FsError(FsErrorClass::kAccess, "not a file: " + path);
  }
  const std::string& name = parsed.components.back();
  std::string host = joinHost(parent, name);
  Opened opened = openPlain(host, path);
  if (opened.missing) {
    Folder folder(*this, parent);
    const auto found = chooseEntry(folder, name);
    if (!found) return nullptr;
    host = joinHost(parent, *found);
    opened = openPlain(host, path);
    if (opened.missing) return nullptr;  // gone since
  }
  if (opened.file) return std::move(opened.file);
  // A link: what it leads to must be a plain file.
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return nullptr;
    throw fsErrorFromErrno(errno, "open " + host);
  }
  if (S_ISDIR(st.st_mode)) throw FsError(FsErrorClass::kAccess, "not a file: " + host);
  if (!S_ISREG(st.st_mode)) throw specialFileError(path);
  return openForBytes(path);
}

// For reading first, writing when it is asked for (see PosixFile); a file
// that cannot be read may still be written.
PosixFileSystem::Opened PosixFileSystem::openPlain(const std::string& host, const std::string& shown) const {
  static constexpr std::array<OpenMode, 2> kModes = {{{O_RDONLY, false}, {O_WRONLY, true}}};
  int firstRefusal = 0;
  for (const OpenMode& mode : kModes) {
    std::uint64_t length = 0;
    const int fd = openHostFile(host, mode.flags | O_NOFOLLOW, length, &shown);
    if (fd >= 0) return {std::make_unique<PosixFile>(fd, mode.writable, host, length, true), false};
    switch (errno) {
      case ENOENT: return {nullptr, true};
      case ELOOP: return {nullptr, false};
      // A directory asked for writing.
      case EISDIR: throw FsError(FsErrorClass::kAccess, "not a file: " + host);
      // A FIFO or socket with no other end.
      case ENXIO: throw specialFileError(shown);
      default: break;
    }
    if (!isAccessRefusal(errno)) throw fileErrorFromErrno(errno, "open " + host);
    if (firstRefusal == 0) firstRefusal = errno;
  }
  throw fsErrorFromErrno(firstRefusal, "open " + host);
}

std::unique_ptr<File> PosixFileSystem::openForReading(const std::string& path) {
  const std::string host = hostPathToOpen(path);
  refuseIfNotPlain(host);
  std::uint64_t length = 0;
  const int fd = openHostFile(host, O_RDONLY, length);
  if (fd < 0) throw fileErrorFromErrno(errno, "open " + host);
  return std::make_unique<PosixFile>(fd, false, host, length);
}

std::unique_ptr<File> PosixFileSystem::createExclusive(const std::string& path, std::uint32_t permissions) {
  const std::string host = hostPath(path);
  const int fd = createNew(host, O_RDWR, 0600);
  if (fd < 0) {
    const int err = errno;
    const FsError error = fsErrorFromErrno(err, "create " + host);
    if (err != EACCES && err != EPERM && err != EROFS) throw error;
    // The directory takes no new file: say which, and why.
    const std::string_view folder = splitFolderAndName(path).folder;
    const std::string directory = folder.empty() ? "The current directory" : std::string(folder);
    throw FsError(error.errorClass(), error.what(), directory + " cannot be written: " + std::strerror(err) + ".");
  }
  // Some file systems keep no modes; the file is usable all the same.
  (void)::fchmod(fd, permissions & 07777);
  return std::make_unique<PosixFile>(fd, true, host, 0);
}

void PosixFileSystem::remove(const std::string& path) {
  const std::string host = hostPath(path);
  if (::unlink(host.c_str()) != 0) throw fileErrorFromErrno(errno, "delete " + host);
}

std::string PosixFileSystem::onDiskName(const std::string& path) {
  const std::string host = hostPath(path);
  struct stat st {};
  if (!lstatHost(host, st)) return path;
  return std::string(splitFolderAndName(path).folder) + host.substr(host.find_last_of('/') + 1);
}

void PosixFileSystem::rename(const std::string& from, const std::string& to) {
  const std::string hostFrom = hostPath(from);
  const std::string hostTo = hostPath(to);
  if (::rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
    throw fileErrorFromErrno(errno, "rename " + hostFrom + " to " + hostTo);
  }
}

bool PosixFileSystem::link(const std::string& from, const std::string& to) {
  const std::string hostFrom = hostPath(from);
  const std::string hostTo = hostPath(to);
  if (::link(hostFrom.c_str(), hostTo.c_str()) == 0) return true;
  if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK || errno == EXDEV) {
    return false;
  }
  throw fileErrorFromErrno(errno, "link " + hostFrom + " to " + hostTo);
}

void PosixFileSystem::removeOnInterrupt(int slot, const std::string& path) {
  quarvo::removeOnInterrupt(slot, hostPath(path));
}

void PosixFileSystem::keepOnInterrupt(int slot) { quarvo::keepOnInterrupt(slot); }

// The program name of a host directory is its absolute path with every
// component as the program sees it; a place whose name does not lead back
// to the same directory (a wildcard or a colon in it, say) is not used.
std::optional<std::string> PosixFileSystem::scratchDirectory() {
  const auto programName = [this](const std::string& host) {
    std::string name = "\\";
    for (std::size_t start = 1; start < host.size();) {
      const std::size_t slash = std::min(host.find('/', start), host.size());
      if (slash > start) name += host.substr(start, slash - start) + "\\";
      start = slash + 1;
    }
    struct stat made {}, found {};
    try {
      if (::stat(host.c_str(), &made) == 0 && ::stat(hostPath(name).c_str(), &found) == 0 &&
          made.st_dev == found.st_dev && made.st_ino == found.st_ino) {
        return name;
      }
    } catch (const FsError&) {
    }
    return std::string();
  };
  const std::string& host = scratch_.hostPath([&](const std::string& made) { return !programName(made).empty(); });
  if (host.empty()) return std::nullopt;
  return programName(host);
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
  const std::string host = hostPath(directory);
  DIR* dir = ::opendir(host.c_str());
  if (!dir) throw fsErrorFromErrno(errno, "list " + host);
  ++listings_;
  std::vector<DirectoryEntry> entries;
  while (true) {
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    entries.push_back(entryOf(host, *entry));
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) throw fsErrorFromErrno(err, "list " + host);
  return entries;
}

}  // namespace quarvo
