#pragma once
// The rules by which the program's DOS-style names find files, on their own
// and without any host call, for the in-memory file system and for tests
// that show the rules:
//
//   - "\" and "/" both separate directories; a leading one starts at the
//     root. "X:" in front names a drive: "X:\A" is A at the root, "X:A" is A
//     in the current directory. Empty components are dropped.
//   - "*", "?", a control character or DEL anywhere, or a ":" past the
//     drive, make a bad file name.
//   - A component is found by its exact name first; else case-insensitively
//     (ASCII letters only), and when several names differ only in case the
//     first in byte order wins ("GAME.NES" before "Game.nes" before
//     "game.nes"); else a name ending in dots ("GAME.") stands for the name
//     without them (GAME), as a name without an extension on a DOS disk.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvo::testing {

// A DOS-style path taken apart.
struct DosPath {
  std::optional<char> drive;            // upper-cased: 'C' for "c:..."
  bool fromRoot = false;                // "\A", "C:\A"
  std::vector<std::string> components;  // "." and ".." kept as they stand
};

// Takes a path apart; throws FsError kBadFileName for a name no file can have.
DosPath parseDosPath(std::string_view path);

// True when the two names are the same but for the case of ASCII letters.
bool sameDosName(std::string_view a, std::string_view b);

// The name among `names` (the entries of one directory) that `wanted`
// finds, by the rules above; nothing when it finds none.
std::optional<std::string> findDosName(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace quarvo::testing
