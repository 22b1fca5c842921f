/*
 * Takes DOS-style paths apart and picks the directory entry that a single name stands for.
 * parseDosPath rejects bad characters before it splits, so its components hold none;
 * splitFolderAndName checks nothing and returns views into its argument. Both forms of chooseEntry
 * apply the same rules, the list form by wrapping the list as a FolderNames.
 */
#include "host/dos_names.h"

#include <algorithm>

#include "base/text.h"
#include "host/fs_error.h"

namespace quarvo {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':' && isLetter(path[0]); }

[[noreturn]] void badName(std::string_view path) {
  throw FsError(FsErrorClass::kBadFileName, "bad file name: " + std::string(path));
}

// The names of a list, answered by looking through it.
class ListedNames final : public FolderNames {
 public:
  explicit ListedNames(const std::vector<std::string>& names) : names_(names) {}
  bool has(const std::string& name) override { return std::find(names_.begin(), names_.end(), name) != names_.end(); }
  std::optional<std::string> firstOfCase(const std::string& upper) override {
    std::optional<std::string> first;
    for (const std::string& name : names_) {
      if (sameIgnoringCase(name, upper) && (!first || name < *first)) first = name;
    }
    return first;
  }

 private:
  // Held by reference, so the list must outlive this object.
  const std::vector<std::string>& names_;
};

}  // namespace

DosPath parseDosPath(std::string_view path) {
  // Read as unsigned, bytes from 0x80 up are not negative and so do not pass for control
  // characters.
  for (unsigned char c : path) {
    if (c == '*' || c == '?' || c < 0x20 || c == 0x7F) badName(path);
  }
  DosPath parsed;
  std::size_t pos = 0;
  if (hasDrive(path)) {
    parsed.drive = asciiUpper(path[0]);
    pos = 2;
  }
  // Past the drive a colon would name a drive inside a path, or a stream.
  if (path.find(':', pos) != std::string_view::npos) badName(path);
  parsed.fromRoot = pos < path.size() && isSeparator(path[pos]);
  while (pos < path.size()) {
    // After the last separator the search gives npos, which min turns into the path's end.
    // "C:\A\\B" starts at 2, skips the empty pieces and yields A and B.
    const std::size_t end = std::min(path.find_first_of("\\/", pos), path.size());
    if (end > pos) parsed.components.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parsed;
}

FolderAndName splitFolderAndName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::size_t keep = 0;
  if (slash != std::string_view::npos) {
    keep = slash + 1;
  } else if (path.size() >= 2 && path[1] == ':') {
    keep = 2;
  }
  return {path.substr(0, keep), path.substr(keep)};
}

std::optional<std::string> chooseEntry(FolderNames& names, std::string_view wanted) {
  const std::string name(wanted);
  if (names.has(name)) return name;
  if (auto first = names.firstOfCase(asciiUpperCased(name))) return first;
  // All trailing dots go at once: "GAME.." is retried as "GAME", so the recursion is one level
  // deep. A name of dots alone finds nothing here.
  const std::size_t lastNotDot = wanted.find_last_not_of('.');
  if (wanted.size() > 1 && wanted.back() == '.' && lastNotDot != std::string_view::npos) {
    return chooseEntry(names, wanted.substr(0, lastNotDot + 1));
  }
  return std::nullopt;
}

std::optional<std::string> chooseEntry(const std::vector<std::string>& names, std::string_view wanted) {
  ListedNames listed(names);
  return chooseEntry(listed, wanted);
}

}  // namespace quarvo
