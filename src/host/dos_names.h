#pragma once
// The rules by which the program's DOS-style names find files, on their own
// and without any host call: both file systems, the host's and the one in
// memory that tests use, find their entries by them.
//
//   - "\" and "/" both separate directories; a leading one starts at the
//     root. "X:" in front names a drive: "X:\A" is A at the root, "X:A" is A
//     in the current directory. Empty components are dropped.
//   - "*", "?", a control character or DEL anywhere, or a ":" past the
//     drive, make a bad file name.
//   - A component is found by its exact name first; else whatever the case
//     of its ASCII letters, and when several names differ only in case the
//     first in byte order wins ("GAME.NES" before "Game.nes" before
//     "game.nes"); else a name ending in dots ("GAME.") stands for the name
//     without them (GAME, by the same rules), as a name without an extension
//     on a DOS disk. "." and ".." are no entries: they stand for the
//     directory itself and its parent.
//
// Names are bytes: only the ASCII letters a-z and A-Z fold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvo {

// A DOS-style path taken apart.
struct DosPath {
  std::optional<char> drive;            // upper-cased: 'C' for "c:..."
  bool fromRoot = false;                // "\A", "C:\A"
  std::vector<std::string> components;  // "." and ".." kept as they stand
};

// Takes a path apart. Throws FsError kBadFileName for a name that no file
// can have.
DosPath parseDosPath(std::string_view path);

// A path as its folder, kept with its separator or drive, and the name in
// it: "C:\ROMS\GAME.NES" is "C:\ROMS\" and "GAME.NES", "C:GAME.NES" is "C:"
// and "GAME.NES", "GAME.NES" is "" and "GAME.NES", "ROMS\" is "ROMS\" and "".
// Either separator counts. The parts look into `path`.
struct FolderAndName {
  std::string_view folder;
  std::string_view name;
};
FolderAndName splitFolderAndName(std::string_view path);

// What a directory's names answer, for choosing among them. A file system
// answers from wherever it keeps them (a look-up on the disk, a kept index).
class FolderNames {
 public:
  virtual ~FolderNames() = default;
  // True when an entry has exactly this name.
  virtual bool has(const std::string& name) = 0;
  // Of the entries whose names in upper case (ASCII letters) are `upper`,
  // the first in byte order; nothing when there is none.
  virtual std::optional<std::string> firstOfCase(const std::string& upper) = 0;
};

// The entry that `wanted` finds among a directory's names by the rules
// above; nothing when it finds none. REQUIRES: `wanted` is neither "." nor
// "..".
std::optional<std::string> chooseEntry(FolderNames& names, std::string_view wanted);

// The same among a list of the directory's names.
std::optional<std::string> chooseEntry(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace quarvo
