/*
 * Feeds parameterised tests with directory contents, a name to ask for and the entry that should
 * answer. A test hands names and wanted to the code it checks and compares the outcome with found;
 * lookUpCaseName() and PrintTo() turn the description into a test name and into failure output.
 */
#pragma once
// Names in a directory and what a name finds among them by the DOS name
// rules: one table for the rules on their own and for every file system.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarvo::testing {

struct LookUpCase {
  const char* what;
  std::vector<std::string> names;  // in the directory
  std::string wanted;
  // Spelt as in the directory, not as asked; nullopt when no entry answers.
  std::optional<std::string> found;
};

// GoogleTest finds this by argument-dependent look-up and prints the description instead of the
// raw bytes of the struct.
inline void PrintTo(const LookUpCase& c, std::ostream* os) { *os << c.what; }

// Some rows list their names out of byte order on purpose: with game.nes first, GAME.nes must
// still give GAME.NES, as 'A' (0x41) sorts before 'a' (0x61).
inline const LookUpCase kLookUps[] = {
    {"exact name", {"GAME.NES"}, "GAME.NES", "GAME.NES"},
    {"other case", {"Game.Nes"}, "GAME.NES", "Game.Nes"},
    {"lower case asked", {"GAME.NES"}, "game.nes", "GAME.NES"},
    {"exact before a case variant", {"GAME.NES", "Game.nes", "game.nes"}, "game.nes", "game.nes"},
    {"exact mixed case", {"GAME.NES", "Game.nes", "game.nes"}, "Game.nes", "Game.nes"},
    {"first in byte order without an exact name", {"game.nes", "Game.nes", "GAME.NES"}, "GAME.nes", "GAME.NES"},
    {"first in byte order, two variants", {"game.nes", "Game.nes"}, "GAME.NES", "Game.nes"},
    {"missing", {"GAME.NES"}, "GAME.NS", std::nullopt},
    {"longer name is another", {"GAME.NES"}, "GAME.NESS", std::nullopt},
    {"trailing dot finds the bare name", {"GAME"}, "GAME.", "GAME"},
    {"trailing dot, bare name in other case", {"rom"}, "ROM.", "rom"},
    {"trailing dots", {"GAME"}, "GAME...", "GAME"},
    {"a name with the dot wins over the bare one", {"both", "both."}, "both.", "both."},
    {"a case variant with the dot wins too", {"GAME", "game."}, "GAME.", "game."},
    {"trailing dot, nothing there", {"GAME.NES"}, "NONE.", std::nullopt},
    {"an extension is no bare name", {"GAME.NES"}, "GAME.", std::nullopt},
    {"letters beyond ASCII keep their case", {"\x82t\x82.nes"}, "\x90T\x90.NES", std::nullopt},
    {"letters beyond ASCII, exact", {"\x82t\x82.nes"}, "\x82T\x82.NES", "\x82t\x82.nes"},
    {"UTF-8 letters keep their case", {"\xC3\xA9t\xC3\xA9.nes"}, "\xC3\x89T\xC3\x89.NES", std::nullopt},
    {"UTF-8 letters, ASCII ones in another case", {"\xC3\xA9t\xC3\xA9.nes"}, "\xC3\xA9T\xC3\xA9.NES",
     "\xC3\xA9t\xC3\xA9.nes"},
    {"blanks are part of the name", {"MY GAME.NES"}, "my game.nes", "MY GAME.NES"},
};

// A test name from a case's description.
inline std::string lookUpCaseName(const LookUpCase& c) {
  std::string name;
  for (char ch : std::string(c.what)) {
    // GoogleTest takes only ASCII letters, digits and underscores here, and names must be unique,
    // so descriptions must still differ once "exact name" has become "exact_name".
    const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    name += alnum ? ch : '_';
  }
  return name;
}

}  // namespace quarvo::testing
