#include "host/wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quarvo {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(Wildcard, MatchesNamesAsDirDoes) {
  const MatchCase cases[] = {
      {"*.NES", "game.nes", true},         // either case
      {"*.nes", "GAME.NES", true},
      {"*.NES", "GAME.NESX", false},       // the whole name must match
      {"*.NES", "NES", false},
      {"GAME?.NES", "GAME1.NES", true},
      {"GAME?.NES", "GAME.NES", true},     // "?" meets the dot: it matches the padding
      {"GAME??.NES", "GAME1.NES", true},
      {"GAME?X.NES", "GAME.NES", false},   // but what follows the "?" run must still match
      {"GAME?.NES", "GAME12.NES", false},
      {"?", "A", true},
      {"?", "", true},                     // at the end, too
      {"*", "", true},
      {"*", "any name at all", true},
      {"*.*", "README", true},             // no dot: an empty extension
      {"*.*", "A.B.C", true},
      {"GAME.*", "GAME", true},
      {"GAME.*", "GAMES", false},
      {"*.", "README", true},              // "*." takes the names without a dot
      {"*.", "GAME.NES", false},
      {"*.?", "README", true},             // an empty extension is padding for "?"
      {"*.?", "GAME.NE", false},
      {"A?", "A", true},
      {"??", "A", true},
      {"?A", "A", false},
      {"A*B*C", "AxxBxxBxxC", true},       // a later "*" takes over after a false start
      {"A*B*C", "AxxBxxBxx", false},
      {"*X*", "aaaxaaa", true},
      {"MY *.NES", "my game.nes", true},   // blanks are ordinary characters
      {"\x82*.NES", "\x82t\x82.nes", true},  // CP437 bytes compare as they are
      {"\x90*", "\x82t\x82.nes", false},     // and only ASCII letters fold
      {"~QUARVO?.$$$", "~QUARVOF.$$$", true},
      {"CAF?.NES", "caf\xC3\xA9.nes", true},       // "?" is one UTF-8 character, however many bytes
      {"CAF??.NES", "caf\xC3\xA9.nes", true},      // (the second meets the dot)
      {"?.NES", "\xE2\x98\x83.nes", true},
      {"??X", "\xE2\x98\x83X", false},              // two characters are not one
      {"CAF?.NES", "caf\xE9.nes", true},            // a byte that starts no character is one
      {"CAF?.NES", "caf\xC3.nes", true},
      {"*?\xA9.NES", "caf\xC3\xA9.nes", false},    // a character is never split
      {"*\xC3\xA9.NES", "caf\xC3\xA9.nes", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.matches, matchesWildcard(c.pattern, c.name)) << c.pattern << " vs " << c.name;
  }
}

TEST(Wildcard, LongRunsOfStarsStayFast) {
  const std::string pattern = std::string(60, '*') + "B";
  EXPECT_FALSE(matchesWildcard(pattern, std::string(5000, 'a')));
}

TEST(Wildcard, NameOrderIgnoresCaseAndIsTotal) {
  std::vector<std::string> names = {"b.nes", "A.NES", "a.nes", "~QUARVOF.$$$", "C", "a", "B1.NES", "\x82.nes",
                                    "A-B.NES", "A.ANY"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return precedesInNameOrder(a, b); });
  // The name before its dot decides first: A before A-B, whatever follows.
  const std::vector<std::string> expected = {"a", "A.ANY", "A.NES", "a.nes", "A-B.NES", "b.nes", "B1.NES", "C",
                                             "~QUARVOF.$$$", "\x82.nes"};
  EXPECT_EQ(expected, names);
  // The key sorts the same.
  std::vector<std::string> byKey = names;
  std::reverse(byKey.begin(), byKey.end());
  std::sort(byKey.begin(), byKey.end(), [](const std::string& a, const std::string& b) {
    return std::pair(nameOrderKey(a), a) < std::pair(nameOrderKey(b), b);
  });
  EXPECT_EQ(expected, byKey);
  for (const auto& a : names) {
    for (const auto& b : names) {
      EXPECT_EQ(precedesInNameOrder(a, b), std::pair(nameOrderKey(a), a) < std::pair(nameOrderKey(b), b)) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace quarvo
