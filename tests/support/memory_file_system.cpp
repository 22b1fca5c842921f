/*
 * Keeps a directory tree of shared nodes, where a directory maps names to nodes and two names on
 * one node are hard links. The file system operations go through step() before they change the
 * tree; it logs a line and throws when a failure was requested, so such a failure leaves the tree
 * as it was. Paths from the program are resolved by locate() with DOS name rules. The helpers for
 * test code use nodeAt() and makeDirectories() instead, which compare names byte for byte and
 * touch neither the log nor the requests.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

#include "host/dos_names.h"

namespace quarvo::testing {

// Files and directories share this type: `bytes` matters for a file, `entries` for a directory.
// Names live only in the parent's map, so permissions and bytes belong to the file and are the
// same under all its hard links.
struct MemoryFileSystem::Node {
  bool directory = false;
  Bytes bytes;
  std::uint32_t permissions = 0644;
  std::map<std::string, std::shared_ptr<Node>> entries;  // of a directory, in byte order
};

// Where a program path leads.
struct MemoryFileSystem::Found {
  // Kept whole so that ".." can step back, and so that rename() can see whether a directory would
  // move below itself.
  std::vector<std::shared_ptr<Node>> chain;  // the root, then each directory on the way
  // The directory that holds the last component; null when the path names a
  // directory by itself ("", "\", ".", ".."), which is then `node`.
  std::shared_ptr<Node> directory;
  std::string name;            // the entry's name there: as on disk when found, else as spelt
  std::shared_ptr<Node> node;  // the entry; null when it does not exist
};

namespace {

constexpr std::uint32_t kDirectoryPermissions = 0755;

FsError pathNotFound(const std::string& path) { return FsError(FsErrorClass::kPathNotFound, "path not found: " + path); }

FsError noSuchFile(const std::string& what) { return FsError(FsErrorClass::kOther, what + ": no such file"); }

FsError accessDenied(const std::string& what) { return FsError(FsErrorClass::kAccess, what + ": access denied"); }

// The components of an exact test path: "\" or "/" between them, empty ones dropped.
std::vector<std::string> exactComponents(const std::string& path) {
  std::vector<std::string> components;
  std::string current;
  // Runs one step past the end so that the last component is stored too: "A\\B/C" gives A, B and
  // C. "." and ".." get no special treatment here.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current.push_back(path[i]);
    }
  }
  return components;
}

// A template because Node is private to the class and cannot be named in a free function. The keys
// come out in the map's byte order.
template <typename Entries>
std::vector<std::string> keysOf(const Entries& entries) {
  std::vector<std::string> keys;
  for (const auto& [name, node] : entries) keys.push_back(name);
  return keys;
}

}  // namespace

// A file open on a node: it keeps the node (and so its bytes) while it is
// open, whatever happens to the names.
class MemoryFileSystem::MemoryFile final : public File {
 public:
  MemoryFile(MemoryFileSystem& fs, std::shared_ptr<Node> node, std::string path, bool readable, bool writable)
      : fs_(fs), node_(std::move(node)), path_(std::move(path)), readable_(readable), writable_(writable) {}

  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    // Comes before the checks, so a requested failure wins over a closed file or missing access.
    // False keeps the line out of the log.
    fs_.step("read " + path_, false);
    checkOpen();
    if (!readable_) throw accessDenied("read " + path_);
    const Bytes& bytes = node_->bytes;
    // Reading at or past the end is no error but gives 0 bytes; it also keeps the subtraction
    // below from wrapping. In a 10-byte file, 4 bytes asked for at offset 8 give 2.
    if (offset >= bytes.size()) return 0;
    const std::size_t count = std::min<std::size_t>(n, bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes.data() + offset, count);
    return count;
  }

  void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    fs_.step("write " + path_, false);
    checkOpen();
    if (!writable_) throw FsError(FsErrorClass::kAccess, "write to read-only " + path_);
    Bytes& bytes = node_->bytes;
    const std::size_t end = static_cast<std::size_t>(offset) + n;
    // A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte file make it
    // 7 long, with bytes 3 and 4 zero.
    if (bytes.size() < end) bytes.resize(end, 0);
    // memcpy must not be given a null buffer, even for zero bytes.
    if (n > 0) std::memcpy(bytes.data() + offset, buffer, n);
  }

  // Passes no step(), so it is not logged and no request can make it fail.
  std::uint64_t length() override { return node_->bytes.size(); }
  bool writable() const override { return writable_; }

  void sync() override {
    fs_.step("sync " + path_);
    checkOpen();
  }

  // A close that is made to fail gives the file up all the same.
  void close() override {
    if (closed_) return;
    // Set before step(), which may throw: a second close then returns quietly and adds no second
    // line to the log.
    closed_ = true;
    fs_.step("close " + path_);
  }

 private:
  void checkOpen() const {
    if (closed_) throw FsError(FsErrorClass::kOther, path_ + ": the file is closed");
  }

  MemoryFileSystem& fs_;
  std::shared_ptr<Node> node_;
  std::string path_;
  bool readable_;
  bool writable_;
  bool closed_ = false;
};

MemoryFileSystem::MemoryFileSystem(Options options)
    : options_(std::move(options)), root_(std::make_shared<Node>()) {
  // A new Node is a plain file by default, so the root has to be turned into a directory.
  root_->directory = true;
  root_->permissions = kDirectoryPermissions;
}

MemoryFileSystem::~MemoryFileSystem() = default;

// ---- For the test ----

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::nodeAt(const std::string& exactPath) const {
  // An empty path, or one of separators only, gives the root. A missing name, or a file where a
  // directory is needed, gives null and not an exception.
  std::shared_ptr<Node> node = root_;
  for (const std::string& name : exactComponents(exactPath)) {
    if (!node->directory) return nullptr;
    const auto entry = node->entries.find(name);
    if (entry == node->entries.end()) return nullptr;
    node = entry->second;
  }
  return node;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::makeDirectories(const std::string& exactPath) {
  std::shared_ptr<Node> node = root_;
  for (const std::string& name : exactComponents(exactPath)) {
    // operator[] puts in an empty slot when the name is new, and it is filled at once below.
    // Directories that exist are walked through unchanged, so repeating a call does no harm.
    auto& entry = node->entries[name];
    if (!entry) {
      entry = std::make_shared<Node>();
      entry->directory = true;
      entry->permissions = kDirectoryPermissions;
    }
    if (!entry->directory) throw std::invalid_argument("not a directory on the way: " + exactPath);
    node = entry;
  }
  return node;
}

void MemoryFileSystem::write(const std::string& path, const Bytes& bytes) {
  std::vector<std::string> components = exactComponents(path);
  if (components.empty()) throw std::invalid_argument("no file name: " + path);
  const std::string name = components.back();
  components.pop_back();
  std::string parent;
  // Puts the directory part together again: "A/B/C.NES" gives the parent "A\B\" and the name
  // C.NES.
  for (const std::string& component : components) parent += component + "\\";
  // The reference stays valid after the temporary pointer is gone, because the tree itself still
  // holds the directory.
  auto& entry = makeDirectories(parent)->entries[name];
  if (entry && entry->directory) throw std::invalid_argument("a directory: " + path);
  if (!entry) entry = std::make_shared<Node>();
  entry->bytes = bytes;  // in place, as a write through the host does: other names of the file see it
}

void MemoryFileSystem::writeText(const std::string& path, const std::string& text) {
  write(path, Bytes(text.begin(), text.end()));
}

void MemoryFileSystem::makeDirectory(const std::string& path) { makeDirectories(path); }

Bytes MemoryFileSystem::read(const std::string& path) const {
  const auto node = nodeAt(path);
  if (!node || node->directory) throw std::out_of_range("no file " + path);
  return node->bytes;
}

bool MemoryFileSystem::exists(const std::string& path) const { return nodeAt(path) != nullptr; }

std::vector<std::string> MemoryFileSystem::names(const std::string& directory) const {
  const auto node = nodeAt(directory);
  if (!node || !node->directory) throw std::out_of_range("no directory " + directory);
  return keysOf(node->entries);
}

void MemoryFileSystem::setPermissions(const std::string& path, std::uint32_t permissions) {
  const auto node = nodeAt(path);
  if (!node) throw std::out_of_range("nothing at " + path);
  // Keeps the permission bits and drops any file type bits: 0100644 becomes 0644.
  node->permissions = permissions & 07777;
}

std::uint32_t MemoryFileSystem::permissionsOf(const std::string& path) const {
  const auto node = nodeAt(path);
  if (!node) throw std::out_of_range("nothing at " + path);
  return node->permissions;
}

bool MemoryFileSystem::sameFile(const std::string& a, const std::string& b) const {
  const auto first = nodeAt(a);
  // Two missing names are not the same file, although both lookups give null.
  return first && first == nodeAt(b);
}

// ---- The log and the failures ----

std::vector<std::string> MemoryFileSystem::changes() const {
  std::vector<std::string> lines;
  const auto startsWith = [](const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; };
  for (const std::string& line : log_) {
    // The suffix has 6 characters; the size test keeps the subtraction from wrapping on a short
    // line.
    const bool created = startsWith(line, "open ") && line.size() > 6 && line.compare(line.size() - 6, 6, " (new)") == 0;
    if (created || startsWith(line, "create ") || startsWith(line, "remove ") || startsWith(line, "rename ") ||
        startsWith(line, "link ")) {
      lines.push_back(line);
    }
  }
  return lines;
}

void MemoryFileSystem::failOn(std::string linePrefix, FsErrorClass errorClass, int times) {
  requests_.push_back({std::move(linePrefix), errorClass, times});
}

void MemoryFileSystem::step(const std::string& line, bool logged) {
  // Logged before the requests are looked at, so an operation made to fail has its line as well.
  if (logged) log_.push_back(line);
  for (Failure& request : requests_) {
    // Used-up requests stay in the list with 0 left and are passed over.
    if (request.times == 0 || line.rfind(request.prefix, 0) != 0) continue;
    // kAlways is negative, so it is never counted down and never reaches 0. With `times` 1, the
    // first matching line fails and the next one goes through, unless another request matches it.
    if (request.times > 0) --request.times;
    failures_.push_back(line);
    throw FsError(request.errorClass, "injected failure: " + line);
  }
}

// ---- Names ----

MemoryFileSystem::Found MemoryFileSystem::locate(const std::string& path) const {
  const DosPath parsed = parseDosPath(path);
  Found found;
  found.chain.push_back(root_);
  // One step into the directory at the end of the chain.
  const auto enter = [&](const std::string& component, const std::string& whole) {
    if (component == ".") return;
    if (component == "..") {
      // At the root ".." stays there, so the chain is never empty and back() is always allowed.
      if (found.chain.size() > 1) found.chain.pop_back();
      return;
    }
    const auto& entries = found.chain.back()->entries;
    const auto name = chooseEntry(keysOf(entries), component);
    // A file on the way counts as path not found, just like a missing name.
    if (!name || !entries.at(*name)->directory) throw pathNotFound(whole);
    found.chain.push_back(entries.at(*name));
  };
  if (!parsed.fromRoot) {
    // A relative path starts in the current directory, which is walked by the same rules and must
    // exist for the path to resolve.
    for (const std::string& component : parseDosPath(options_.currentDirectory).components) {
      enter(component, options_.currentDirectory);
    }
  }
  if (parsed.components.empty()) {
    found.node = found.chain.back();
    return found;
  }
  // Enters all components but the last, which may be missing and so is looked up separately below.
  for (std::size_t i = 0; i + 1 < parsed.components.size(); ++i) enter(parsed.components[i], path);
  const std::string& last = parsed.components.back();
  if (last == "." || last == "..") {
    enter(last, path);
    found.node = found.chain.back();
    return found;
  }
  found.directory = found.chain.back();
  const auto name = chooseEntry(keysOf(found.directory->entries), last);
  // With GAME.NES on disk, "game.nes" gives the name GAME.NES when no exact match exists. Without
  // an entry, the caller's spelling is what a new file will be called. A missing entry is not an
  // error here; callers decide what a null node means.
  found.name = name ? *name : last;
  if (name) found.node = found.directory->entries.at(*name);
  return found;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::existingFile(const std::string& path,
                                                                       const std::string& what) const {
  const Found found = locate(path);
  if (!found.node) throw noSuchFile(what);
  if (found.node->directory) throw FsError(FsErrorClass::kAccess, "not a file: " + path);
  return found.node;
}

// ---- FileSystem ----

FileInfo MemoryFileSystem::stat(const std::string& path) {
  step("stat " + path);
  const Found found = locate(path);
  FileInfo info;
  // A missing last component gives the default FileInfo, while a missing directory on the way has
  // already thrown in locate().
  if (!found.node) return info;
  info.kind = found.node->directory ? FileInfo::Kind::kDirectory : FileInfo::Kind::kRegular;
  info.size = found.node->directory ? 0 : found.node->bytes.size();
  info.permissions = found.node->permissions;
  return info;
}

std::unique_ptr<File> MemoryFileSystem::openForBytes(const std::string& path) {
  std::optional<Found> found;
  std::exception_ptr error;
  try {
    // Looked up before step(), unlike in the other operations, because the log line says whether
    // the file is new. An error is held back until the line is logged, so that a requested failure
    // comes before it.
    found = locate(path);
  } catch (...) {
    error = std::current_exception();
  }
  step("open " + path + (found && !found->node ? " (new)" : ""));
  if (error) std::rethrow_exception(error);
  if (!found->node) {
    auto node = std::make_shared<Node>();
    // `directory` is set whenever `node` is null, since a path that names a directory by itself
    // always has a node.
    found->directory->entries[found->name] = node;
    return std::make_unique<MemoryFile>(*this, node, path, true, true);
  }
  if (found->node->directory) throw FsError(FsErrorClass::kAccess, "not a file: " + path);
  // Only the owner's bits count. A file of mode 0444 opens here but refuses writes later; one with
  // neither bit does not open at all.
  const bool readable = (found->node->permissions & 0400) != 0;
  const bool writable = (found->node->permissions & 0200) != 0;
  if (!readable && !writable) throw accessDenied("open " + path);
  return std::make_unique<MemoryFile>(*this, found->node, path, readable, writable);
}

std::unique_ptr<File> MemoryFileSystem::openForReading(const std::string& path) {
  step("open for reading " + path);
  auto node = existingFile(path, "open " + path);
  if ((node->permissions & 0400) == 0) throw accessDenied("open " + path);
  return std::make_unique<MemoryFile>(*this, node, path, true, false);
}

std::unique_ptr<File> MemoryFileSystem::createExclusive(const std::string& path, std::uint32_t permissions) {
  step("create " + path);
  const Found found = locate(path);
  if (found.node) throw FsError(FsErrorClass::kOther, "create " + path + ": the name exists");
  auto node = std::make_shared<Node>();
  // The mode limits later opens only: this handle reads and writes even when the file is made with
  // 0444.
  node->permissions = permissions & 07777;
  found.directory->entries[found.name] = node;
  return std::make_unique<MemoryFile>(*this, node, path, true, true);
}

void MemoryFileSystem::remove(const std::string& path) {
  step("remove " + path);
  const Found found = locate(path);
  if (!found.node) throw noSuchFile("delete " + path);
  if (!found.directory || found.node->directory) throw accessDenied("delete " + path);
  // Takes away the name alone. Other hard links and files still open keep the node and its bytes.
  found.directory->entries.erase(found.name);
}

std::string MemoryFileSystem::onDiskName(const std::string& path) {
  step("on-disk name " + path);
  const Found found = locate(path);
  if (!found.node || !found.directory) return path;
  // Only the last component gets its spelling from the disk; the folder part stays as the caller
  // wrote it.
  return std::string(splitFolderAndName(path).folder) + found.name;
}

void MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  step("rename " + from + " " + to);
  const Found source = locate(from);
  const Found target = locate(to);
  if (!source.node) throw noSuchFile("rename " + from);
  if (!source.directory || !target.directory) throw accessDenied("rename " + from + " to " + to);
  // Also the case when both spellings find the same entry, so a rename that changes only the case
  // leaves the name alone.
  if (source.node == target.node) return;  // two names of one file: nothing changes, as on the host
  if (target.node && (target.node->directory || source.node->directory)) {
    throw accessDenied("rename " + from + " to " + to);
  }
  // Renaming A to A\B\C is caught here, as A is in the target's chain. Otherwise the directory
  // would be cut off from the root and hold itself.
  if (std::find(target.chain.begin(), target.chain.end(), source.node) != target.chain.end()) {
    throw FsError(FsErrorClass::kOther, "rename " + from + " into itself");
  }
  const auto node = source.node;
  source.directory->entries.erase(source.name);
  // A file already there loses this name to the moved node, and the name keeps its spelling on
  // disk.
  target.directory->entries[target.name] = node;
}

bool MemoryFileSystem::link(const std::string& from, const std::string& to) {
  step("link " + from + " " + to);
  // Comes after step() but before locate(): the attempt is logged, yet bad paths are not reported
  // when links are off.
  if (!options_.hardLinks) return false;
  const Found source = locate(from);
  const Found target = locate(to);
  if (!source.node) throw noSuchFile("link " + from);
  if (source.node->directory) return false;
  if (target.node || !target.directory) throw FsError(FsErrorClass::kOther, "link " + to + ": the name exists");
  // Both entries now point to one node, so a write or a change of mode through either name shows
  // under the other.
  target.directory->entries[target.name] = source.node;
  return true;
}

void MemoryFileSystem::removeOnInterrupt(int slot, const std::string& path) {
  step("on interrupt remove " + std::to_string(slot) + " " + path);
  // Called only for its exception when a directory on the way is missing; the file itself need not
  // exist. The slot then takes the path as spelt, replacing an earlier one.
  locate(path);
  onInterrupt_[slot] = path;
}

void MemoryFileSystem::keepOnInterrupt(int slot) {
  step("on interrupt keep " + std::to_string(slot));
  onInterrupt_.erase(slot);
}

void MemoryFileSystem::syncDirectoryOf(const std::string& path) {
  step("sync directory of " + path);
  locate(path);
}

std::vector<DirectoryEntry> MemoryFileSystem::list(const std::string& directory) {
  step(directory.empty() ? "list" : "list " + directory);
  const Found found = locate(directory);
  if (!found.node || !found.node->directory) throw pathNotFound(directory);
  std::vector<DirectoryEntry> entries;
  for (const auto& [name, node] : found.node->entries) {
    // Names that begin with a dot are left out here, while names() shows them to the test.
    if (name.empty() || name[0] == '.') continue;
    entries.push_back({name, node->directory, false});
  }
  return entries;
}

}  // namespace quarvo::testing
