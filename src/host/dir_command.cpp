// DIR, as the wildcard walk uses it: directory listings (/AD/ON/B/S) and
// file listings (/ON/B), written as CR LF lines into a file of the current
// directory.

#include <algorithm>
#include <vector>

#include "base/block_size.h"
#include "base/text.h"
#include "host/builtin_interpreter.h"
#include "host/wildcard.h"

namespace quarvo {
namespace {

// The output, created (or overwritten) at once, as a redirection does, then
// filled in blocks.
class ListingWriter {
 public:
  ListingWriter(FileSystem& fs, const std::string& output) {
    // A stale listing, or a link left at its name, goes first; whatever
    // cannot be removed makes the creation below fail and say why.
    try {
      fs.remove(output);
    } catch (const FsError&) {
    }
    file_ = fs.createExclusive(output);
  }

  void line(const std::string& text) {
    buffer_ += text;
    buffer_ += "\r\n";
    if (buffer_.size() >= kBlockSize) flush();
  }

  void finish() {
    flush();
    file_->close();
  }

 private:
  void flush() {
    file_->writeAt(offset_, buffer_.data(), buffer_.size());
    offset_ += buffer_.size();
    buffer_.clear();
  }

  std::unique_ptr<File> file_;
  std::string buffer_;
  std::uint64_t offset_ = 0;
};

// A line ends at CR or LF, a backslash would read as a directory and a colon
// as a drive: such a name would lead the walk out of the listed directory.
bool listable(const std::string& name) { return name.find_first_of("\r\n\\:") == std::string::npos; }

// A directory is walked by its path, so that path must be a usable name:
// no wildcard and no control character either.
bool walkable(const std::string& name) {
  return listable(name) && !hasWildcard(name) &&
         std::none_of(name.begin(), name.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

// "" + "A1" -> "A1"; "C:" -> "C:A1"; "\" -> "\A1"; "C:\ROMS" -> "C:\ROMS\A1".
std::string joinPath(const std::string& parent, const std::string& name) {
  if (parent.empty() || parent.back() == ':' || parent.back() == '\\' || parent.back() == '/') {
    return parent + name;
  }
  return parent + "\\" + name;
}

// The entries of one directory in name order. A directory that cannot be
// read makes the command fail; a missing one stays path not found.
std::vector<DirectoryEntry> sortedEntries(FileSystem& fs, const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  try {
    entries = fs.list(directory);
  } catch (const FsError& error) {
    if (error.errorClass() == FsErrorClass::kPathNotFound) throw;
    throw FsError(FsErrorClass::kOther, std::string("DIR: cannot read ") + error.what());
  }
  // Each name's key made once, and positions sorted rather than entries: a
  // large directory has many comparisons and moves.
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const DirectoryEntry& entry : entries) keys.push_back(nameOrderKey(entry.name));
  std::vector<std::uint32_t> order(entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (const int byKey = keys[a].compare(keys[b]); byKey != 0) return byKey < 0;
    return entries[a].name < entries[b].name;
  });
  std::vector<DirectoryEntry> sorted;
  sorted.reserve(entries.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(entries[i]));
  return sorted;
}

bool isDirectory(FileSystem& fs, const std::string& path) {
  try {
    return fs.stat(path).kind == FileInfo::Kind::kDirectory;
  } catch (const FsError& error) {
    if (error.errorClass() == FsErrorClass::kPathNotFound) return false;
    throw;
  }
}

// Every directory is listed with its matching subdirectories, then each of
// its subdirectories follows in name order, as DIR /S goes. Links are listed
// when they match but never entered, so a link to a parent cannot loop.
void listMatchingDirectories(FileSystem& fs, const DirectoryListingCommand& command, ListingWriter& out) {
  std::vector<std::string> pending = {command.parent};
  while (!pending.empty()) {
    const std::string directory = std::move(pending.back());
    pending.pop_back();
    std::vector<DirectoryEntry> entries;
    try {
      entries = sortedEntries(fs, directory);
    } catch (const FsError& error) {
      // A subdirectory removed while the listing is made has nothing to list.
      if (error.errorClass() != FsErrorClass::kPathNotFound || directory == command.parent) throw;
    }
    std::vector<std::string> below;
    for (const DirectoryEntry& entry : entries) {
      if (!entry.isDirectory || !walkable(entry.name)) continue;
      const std::string path = joinPath(directory, entry.name);
      if (matchesWildcard(command.pattern, entry.name)) out.line(path);
      if (!entry.isLink) below.push_back(path);
    }
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
}

// A failure of the command (the output cannot be written, a directory cannot
// be read) is another failure whatever its cause: it is no fault of the
// user's names. Only a directory to list that does not exist stays path not
// found, so that the walk names it.
template <typename Body>
void asCommand(Body body) {
  try {
    body();
  } catch (const FsError& error) {
    if (error.errorClass() == FsErrorClass::kPathNotFound || error.errorClass() == FsErrorClass::kOther) throw;
    throw FsError(FsErrorClass::kOther, std::string("DIR: ") + error.what());
  }
}

}  // namespace

// Wildcards stand in the last component only: a parent that holds one, or
// that is no directory, has no subdirectories to match, and the listing
// stays empty.
void listDirectories(FileSystem& fs, const DirectoryListingCommand& command) {
  asCommand([&] {
    ListingWriter out(fs, command.output);
    if (!hasWildcard(command.parent) && isDirectory(fs, command.parent)) {
      listMatchingDirectories(fs, command, out);
    }
    out.finish();
  });
}

void listFiles(FileSystem& fs, const FileListingCommand& command) {
  asCommand([&] {
    ListingWriter out(fs, command.output);
    for (const DirectoryEntry& entry : sortedEntries(fs, command.directory)) {
      if (listable(entry.name) && matchesWildcard(command.pattern, entry.name)) out.line(entry.name);
    }
    out.finish();
  });
}

}  // namespace quarvo
