#include "host/directory_names.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "base/text.h"
#include "host/fs_error.h"

namespace quarvo {
namespace {

// A walk keeps to one directory at a time, with the current one for its
// working files; a few more cover the parents on the way.
constexpr std::size_t kMaxDirectories = 8;

// Entries coming and going, and the directory itself going away.
constexpr std::uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Without notifications: the times a directory had when it was read must lie
// this far back, so that any later change gives it other times. Two seconds
// covers the coarsest timestamps of a local file system (FAT's).
constexpr std::int64_t kTimestampTick = 2'000'000'000;

std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FsError pathNotFound(const std::string& directory) {
  return FsError(FsErrorClass::kPathNotFound, "path not found: " + directory);
}

}  // namespace

bool isSharedFileSystem(long type) {
  static constexpr std::array<unsigned long, 14> kShared = {
      NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC, FUSE_SUPER_MAGIC,
      V9FS_MAGIC, CEPH_SUPER_MAGIC, AFS_SUPER_MAGIC, AFS_FS_MAGIC, CODA_SUPER_MAGIC,
      0x7461636fUL /* OCFS2 */, 0x01161970UL /* GFS2 */, 0x0BD00BD0UL /* Lustre */,
      0x47504653UL /* GPFS */};
  const auto magic = static_cast<unsigned long>(type) & 0xFFFFFFFFUL;
  return std::find(kShared.begin(), kShared.end(), magic) != kShared.end();
}

DirectoryNames::~DirectoryNames() {
  if (notify_ >= 0) ::close(notify_);
}

DirectoryNames::Stamp DirectoryNames::stampOf(const struct ::stat& st) {
  return Stamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

void DirectoryNames::watchAfter(std::uint64_t entries) {
  forgetAll();
  entriesRead_.clear();
  watchAfter_ = entries;
}

bool DirectoryNames::dueForWatch(const Key& key) const {
  if (watchAfter_ == kNever) return false;
  const auto it = entriesRead_.find(key);
  return (it != entriesRead_.end() ? it->second : 0) >= watchAfter_;
}

std::optional<std::string> DirectoryNames::find(const std::string& directory, const std::string& key) {
  struct stat st {};
  Index* index = nullptr;
  if (::stat(directory.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw pathNotFound(directory);
    takeNotifications();
    index = kept(st);
  } else if (errno == ENOENT || errno == ENOTDIR) {
    throw pathNotFound(directory);
  }
  std::optional<std::string> match;
  if (!index) index = read(directory, key, match);
  if (!index) return match;
  return firstOf(*index, key);
}

std::optional<std::string> DirectoryNames::firstOf(const Index& index, const std::string& key) {
  const Name least{key, std::string()};
  if (index.watch >= 0) {
    const auto first = index.names.lower_bound(least);
    if (first == index.names.end() || first->first != key) return std::nullopt;
    return first->second;
  }
  const auto first = index.firsts.find(key);
  if (first == index.firsts.end()) return std::nullopt;
  return first->second;
}

DirectoryNames::Index* DirectoryNames::kept(const struct ::stat& st) {
  const auto it = indexes_.find({st.st_dev, st.st_ino});
  if (it == indexes_.end()) return nullptr;
  Index& index = it->second;
  const Stamp now = stampOf(st);
  // Times that moved are explained by the notifications that came since;
  // with none (or no watch) they are a change nobody told of.
  if (index.stale || (now != index.stamp && !(index.watch >= 0 && index.notified))) {
    forget(it);
    return nullptr;
  }
  index.stamp = now;
  index.notified = false;
  index.lastUse = ++uses_;
  return &index;
}

DirectoryNames::Index* DirectoryNames::read(const std::string& directory, const std::string& key,
                                            std::optional<std::string>& match) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) throw pathNotFound(directory);
    return nullptr;  // unreadable: nothing is found in it
  }
  ++reads_;
  struct timespec readAt {};
  ::clock_gettime(CLOCK_REALTIME, &readAt);
  struct stat st {};
  struct statfs fs {};
  bool keep = ::fstat(::dirfd(dir), &st) == 0 && ::fstatfs(::dirfd(dir), &fs) == 0 && !isSharedFileSystem(fs.f_type);
  Index fresh;
  fresh.stamp = stampOf(st);
  if (keep) {
    // The watch comes before the first entry is read (opendir reads none), so
    // whatever changes while they are read is notified.
    if (!dueForWatch({st.st_dev, st.st_ino}) || !watch(directory, st, fresh)) {
      const std::int64_t settled = nanoseconds(readAt) - kTimestampTick;
      keep = fresh.stamp.modified < settled && fresh.stamp.changed < settled;
    }
  }
  // Names not to be kept are only searched for the key.
  bool complete = true;
  std::uint64_t entries = 0;
  // A watched directory's names are gathered, then put in order at once.
  std::vector<Name> gathered;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      complete = errno == 0;
      break;
    }
    ++entries;
    const std::string host = entry->d_name;
    if (host == "." || host == "..") continue;
    if (keep && fresh.watch >= 0) {
      gathered.emplace_back(asciiUpperCased(host), host);
    } else if (keep) {
      const auto [first, added] = fresh.firsts.try_emplace(asciiUpperCased(host), host);
      if (!added && host < first->second) first->second = host;
    } else if ((!match || host < *match) && asciiUpperCased(host) == key) {
      match = host;
    }
  }
  ::closedir(dir);
  std::sort(gathered.begin(), gathered.end());
  fresh.names.insert(std::make_move_iterator(gathered.begin()), std::make_move_iterator(gathered.end()));
  std::uint64_t& entriesRead = entriesRead_[{st.st_dev, st.st_ino}];
  entriesRead = std::min(watchAfter_, entriesRead + entries);
  if (!keep || !complete) {
    if (fresh.watch >= 0 && !watches_.count(fresh.watch)) ::inotify_rm_watch(notify_, fresh.watch);
    if (keep) match = firstOf(fresh, key);
    return nullptr;
  }
  const Key id{st.st_dev, st.st_ino};
  if (auto old = indexes_.find(id); old != indexes_.end()) {
    if (old->second.watch == fresh.watch) old->second.watch = -1;  // the same watch, now the fresh names'
    forget(old);
  }
  if (indexes_.size() >= kMaxDirectories) {
    forget(std::min_element(indexes_.begin(), indexes_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    }));
  }
  fresh.lastUse = ++uses_;
  if (fresh.watch >= 0) watches_[fresh.watch] = id;
  return &indexes_.emplace(id, std::move(fresh)).first->second;
}

// Watches the directory that `st` describes; false when it cannot be watched.
bool DirectoryNames::watch(const std::string& directory, const struct ::stat& st, Index& index) {
  if (notifyFailed_) return false;
  if (notify_ < 0) {
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ < 0) {
      notifyFailed_ = true;
      return false;
    }
  }
  const int wd = ::inotify_add_watch(notify_, directory.c_str(), kWatchMask);
  if (wd < 0) return false;
  // The watch went by the path: it must have found the directory just opened.
  struct stat again {};
  if (::stat(directory.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) {
    if (!watches_.count(wd)) ::inotify_rm_watch(notify_, wd);
    return false;
  }
  index.watch = wd;
  return true;
}

void DirectoryNames::takeNotifications() {
  if (notify_ < 0) return;
  alignas(struct inotify_event) std::array<char, 16384> buffer;
  while (true) {
    const ssize_t got = ::read(notify_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Nothing more to take; anything but that leaves the names in doubt.
      if (got < 0 && errno != EAGAIN) forgetAll();
      return;
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      at += sizeof event + event.len;
      if (event.mask & IN_Q_OVERFLOW) {
        // Notifications were lost: every directory is read again.
        for (auto& [key, index] : indexes_) index.stale = true;
        continue;
      }
      const auto watched = watches_.find(event.wd);
      if (watched == watches_.end()) continue;
      const auto it = indexes_.find(watched->second);
      if (event.mask & IN_IGNORED) {
        // The watch is gone (the directory deleted, or its file system unmounted).
        watches_.erase(watched);
        if (it != indexes_.end()) {
          it->second.watch = -1;
          indexes_.erase(it);
        }
        continue;
      }
      if (it == indexes_.end()) continue;
      Index& index = it->second;
      if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        index.stale = true;
        continue;
      }
      if (event.len == 0) continue;
      const std::string host(name, ::strnlen(name, event.len));
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        index.names.emplace(asciiUpperCased(host), host);
      } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        index.names.erase({asciiUpperCased(host), host});
      }
      index.notified = true;
    }
  }
}

void DirectoryNames::forget(std::map<Key, Index>::iterator it) {
  if (it->second.watch >= 0) {
    watches_.erase(it->second.watch);
    ::inotify_rm_watch(notify_, it->second.watch);
  }
  indexes_.erase(it);
}

void DirectoryNames::forgetAll() {
  while (!indexes_.empty()) forget(indexes_.begin());
}

}  // namespace quarvo
