// The rules by which a DOS-style name finds a file, on their own; then the
// same table on the host's file system and on the one in memory, so that the
// double finds what the program finds on a disk.

#include "support/dos_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "host/posix_file_system.h"
#include "support/memory_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// One row serves three tests: the bare rules, the host's file system and the one in memory.
// `found` is spelled as in the directory, not as asked.
struct LookUpCase {
  const char* what;
  std::vector<std::string> names;  // in the directory
  std::string wanted;
  std::optional<std::string> found;
};

// GoogleTest finds this by its argument's type and prints the label for a failing row instead of
// the raw bytes of the struct.
void PrintTo(const LookUpCase& c, std::ostream* os) { *os << c.what; }

// Where several names fit, their order in `names` must not matter: "Game.nes" wins over "game.nes"
// although it is listed second, because 'G' (0x47) sorts before 'g' (0x67).
const LookUpCase kLookUps[] = {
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
    {"blanks are part of the name", {"MY GAME.NES"}, "my game.nes", "MY GAME.NES"},
};

class DosNameLookUp : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(DosNameLookUp, FindsTheNameByTheRules) {
  const LookUpCase& c = GetParam();
  EXPECT_EQ(c.found, findDosName(c.names, c.wanted));
}

// onDiskName() gives the name found, or the name as asked when none is.
TEST_P(DosNameLookUp, TheHostFileSystemFindsTheSame) {
  const LookUpCase& c = GetParam();
  TempDir dir;
  // Needs a directory that tells case apart: on a disk that does not, "GAME.NES" and "Game.nes"
  // would be one file and the rows with variants could not be set up.
  for (const std::string& name : c.names) dir.writeText(name, name);
  PosixFileSystem host(PosixFileSystem::Options{dir.path().string(), {}});
  EXPECT_EQ(c.found.value_or(c.wanted), host.onDiskName(c.wanted));
}

TEST_P(DosNameLookUp, TheMemoryFileSystemFindsTheSame) {
  const LookUpCase& c = GetParam();
  MemoryFileSystem memory;
  // Each file holds its own name, so what is read back below tells which of several variants was
  // opened.
  for (const std::string& name : c.names) memory.writeText(name, name);
  EXPECT_EQ(c.found.value_or(c.wanted), memory.onDiskName(c.wanted));
  // Checks that opening follows the same rules as onDiskName(). A row that finds nothing has no
  // content to compare.
  if (c.found) {
    auto file = memory.openForReading(c.wanted);
    std::string content(file->length(), '\0');
    file->readAt(0, content.data(), content.size());
    EXPECT_EQ(*c.found, content);
  }
}

// GoogleTest allows only letters, digits and underscores in these names, so everything else in a
// label becomes "_". Labels must still differ after that, as duplicate names are refused.
INSTANTIATE_TEST_SUITE_P(DosNames, DosNameLookUp, ::testing::ValuesIn(kLookUps), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// A shorter name that matches as far as it goes is still another name, and bytes above 0x7F are
// compared as they are.
TEST(DosNames, SameNameButForTheCaseOfAsciiLetters) {
  EXPECT_TRUE(sameDosName("Game.Nes", "GAME.NES"));
  EXPECT_TRUE(sameDosName("~quarvo.$$$", "~QUARVO.$$$"));
  EXPECT_FALSE(sameDosName("GAME.NES", "GAME.NE"));
  EXPECT_FALSE(sameDosName("\x82", "\x90"));  // é and É
  EXPECT_TRUE(sameDosName("", ""));
}

// A drive and a leading separator are independent: "C:\ROMS\" has both, while "D:ROMS\A.NES" has a
// drive but starts in the current directory. Doubled and trailing separators add no empty
// component.
TEST(DosNames, PathsComeApartAtEitherSeparator) {
  const struct {
    std::string path;
    std::optional<char> drive;
    bool fromRoot;
    std::vector<std::string> components;
  } cases[] = {
      {"GAME.NES", std::nullopt, false, {"GAME.NES"}},
      {"ROMS\\GAME.NES", std::nullopt, false, {"ROMS", "GAME.NES"}},
      {"roms/sub dir/x.nes", std::nullopt, false, {"roms", "sub dir", "x.nes"}},
      {"\\ROMS\\GAME.NES", std::nullopt, true, {"ROMS", "GAME.NES"}},
      {"C:\\ROMS\\", 'C', true, {"ROMS"}},
      {"d:/roms", 'D', true, {"roms"}},
      {"D:ROMS\\A.NES", 'D', false, {"ROMS", "A.NES"}},
      {"C:", 'C', false, {}},
      {"", std::nullopt, false, {}},
      {"A\\\\B\\", std::nullopt, false, {"A", "B"}},
      {".\\ROMS\\..\\X", std::nullopt, false, {".", "ROMS", "..", "X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const DosPath parsed = parseDosPath(c.path);
    EXPECT_EQ(c.drive, parsed.drive);
    EXPECT_EQ(c.fromRoot, parsed.fromRoot);
    EXPECT_EQ(c.components, parsed.components);
  }
}

TEST(DosNames, NamesNoFileCanHaveAreBadFileNames) {
  // A colon is accepted only as the second character after a letter, which rules out the last
  // three paths, each for a different reason.
  for (const std::string path : {"A*.NES", "A?.NES", "TAB\tNAME.NES", "DEL\x7F.NES", "ROMS\\A:B", "C:A:B", "1:GAME"}) {
    SCOPED_TRACE(path);
    try {
      parseDosPath(path);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining names are still tried.
      ADD_FAILURE() << "no error";
    } catch (const FsError& error) {
      EXPECT_EQ(FsErrorClass::kBadFileName, error.errorClass());
    }
  }
}

}  // namespace
}  // namespace quarvo::testing
