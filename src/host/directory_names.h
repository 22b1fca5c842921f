#pragma once
// The names in the directories that look-ups search, kept in memory, so that
// a name that does not exist (a backup to be, a working file, a name found
// only by its case) costs no reading of the whole directory.
//
// A directory's entries are kept keyed by their names folded to upper case
// (ASCII letters); the first name of a key in byte order is the one found.
// Once a directory is watched, the kernel's change notifications (inotify)
// tell of every entry that is created, deleted or renamed in it, by this
// program or by any other, and the names are brought up to date from them
// before each look-up: a change is never missed, however soon after the one
// before it comes. Notifications that the
// kernel could not queue leave every directory to be read again.
//
// Each look-up also compares the directory's status with the one of the last
// look-up (device, inode, size, and the modification and change times to the
// nanosecond). A different inode is another directory at that path; times
// that moved with no notification in between are a change that notifications
// did not report. Either way the entries are read again.
//
// A directory is watched only once look-ups have read 32768 of its entries
// in all (a few milliseconds' worth): the teardown of a watch costs the
// kernel some milliseconds at the end of the run, which a run that looks up
// a few names, or names in a small directory, would not win back. Until
// then, and where there are no notifications at all (none left to this
// user), a directory's names are kept only while its status stays the same,
// and only when its times were older than a timestamp's granularity when it
// was read: a change in the same tick as the one before could leave the
// times as they were. In doubt the directory is read again. On network and
// shared file systems, where changes from other machines are not notified,
// every look-up reads the directory.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace quarvo {

// Network and cluster file systems (statfs's f_type), which other machines
// change as well: no notification tells of those changes, and a copy between
// two of their files can stay on the server.
bool isSharedFileSystem(long type);

class DirectoryNames {
 public:
  DirectoryNames() = default;
  ~DirectoryNames();
  DirectoryNames(const DirectoryNames&) = delete;
  DirectoryNames& operator=(const DirectoryNames&) = delete;

  // The name of the entry of `directory` whose key (its name in upper case)
  // is `key`, the first in byte order when several have it. Nothing when
  // there is none or the directory cannot be read. Throws kPathNotFound when
  // `directory` is missing or no directory.
  std::optional<std::string> find(const std::string& directory, const std::string& key);

  // How many times a directory's entries were read from the host.
  std::uint64_t reads() const { return reads_; }

  // Watches a directory from the first reading after look-ups have read this
  // many of its entries in all (32768 by default; 0: from the first reading;
  // kNever: never). Drops what is kept.
  static constexpr std::uint64_t kNever = UINT64_MAX;
  void watchAfter(std::uint64_t entries);

 private:
  // What a directory's status says of its entries having changed.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  using Key = std::pair<dev_t, ino_t>;
  // (key, host name): the first of a key is its first host name in byte order.
  using Name = std::pair<std::string, std::string>;
  using Names = std::set<Name>;
  struct Index {
    // A watched directory's names follow its notifications, so all of them
    // are kept; one that is not watched is kept only while it stays as it
    // was, so only the first name of each key, which costs less to make.
    Names names;
    std::unordered_map<std::string, std::string> firsts;
    Stamp stamp;
    int watch = -1;         // the notification watch, when there is one
    bool notified = false;  // notifications came since the stamp was taken
    bool stale = false;     // to be read again at the next look-up
    std::uint64_t lastUse = 0;
  };

  static Stamp stampOf(const struct ::stat& st);
  // The first host name of `key` in the index; nothing when there is none.
  static std::optional<std::string> firstOf(const Index& index, const std::string& key);
  // The kept names of the directory whose status is `st`, when they still hold.
  Index* kept(const struct ::stat& st);
  // Reads the directory; returns the names kept from now on, or nothing when
  // they are not to be kept (then `match` is the first host name of `key`).
  Index* read(const std::string& directory, const std::string& key, std::optional<std::string>& match);
  bool watch(const std::string& directory, const struct ::stat& st, Index& index);
  bool dueForWatch(const Key& key) const;
  void takeNotifications();
  void forget(std::map<Key, Index>::iterator it);
  void forgetAll();

  std::uint64_t watchAfter_ = 32768;
  std::map<Key, std::uint64_t> entriesRead_;  // of each directory, so far
  int notify_ = -1;  // the inotify descriptor, opened at the first read
  bool notifyFailed_ = false;
  std::map<Key, Index> indexes_;
  std::map<int, Key> watches_;
  std::uint64_t uses_ = 0;
  std::uint64_t reads_ = 0;
};

}  // namespace quarvo
