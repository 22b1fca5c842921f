// The rules by which a DOS-style name finds a file, on their own (the file
// systems run the same table in file_system_contract_test.cpp).

#include "host/dos_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "host/dos_name_cases.h"
#include "host/fs_error.h"

namespace quarvo::testing {
namespace {

class DosNameLookUp : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(DosNameLookUp, FindsTheNameByTheRules) {
  const LookUpCase& c = GetParam();
  // Runs on the plain list of names; the test below drives the same function through the
  // FolderNames interface.
  EXPECT_EQ(c.found, chooseEntry(c.names, c.wanted));
}

INSTANTIATE_TEST_SUITE_P(DosNames, DosNameLookUp, ::testing::ValuesIn(kLookUps),
                         [](const auto& info) { return lookUpCaseName(info.param); });

// The rules ask a folder only what they need, in order: the exact name,
// then one case-folded look-up, and the bare name only for a trailing dot.
TEST(DosNames, AFolderIsAskedForTheExactNameFirst) {
  // Answers from fixed replies and logs each question, so a test can check which questions were
  // put and in what order, not just the result.
  struct Recorder final : FolderNames {
    std::vector<std::string> asked;
    bool has(const std::string& name) override {
      asked.push_back("has " + name);
      return name == "GAME";
    }
    // The replies are keyed by upper-case names, so a caller that passed the name on unfolded
    // would get nothing here.
    std::optional<std::string> firstOfCase(const std::string& upper) override {
      asked.push_back("case " + upper);
      if (upper == "ROM") return "Rom";
      if (upper == "GAME") return "GAME";
      return std::nullopt;
    }
  };
  // For "game." the exact and the folded look-up both fail with the dot, then the dot is dropped
  // and both are asked again; "none" has no dot and stops after two questions.
  const struct {
    std::string wanted;
    std::optional<std::string> found;
    std::vector<std::string> asked;
  } cases[] = {
      {"GAME", "GAME", {"has GAME"}},
      {"rom", "Rom", {"has rom", "case ROM"}},
      {"game.", "GAME", {"has game.", "case GAME.", "has game", "case GAME"}},
      {"none", std::nullopt, {"has none", "case NONE"}},
  };
  for (const auto& c : cases) {
    // A new recorder for each row, so that its log starts empty.
    Recorder folder;
    EXPECT_EQ(c.found, chooseEntry(folder, c.wanted)) << c.wanted;
    EXPECT_EQ(c.asked, folder.asked) << c.wanted;
  }
}

TEST(DosNames, SameNameButForTheCaseOfAsciiLetters) {
  EXPECT_TRUE(sameIgnoringCase("Game.Nes", "GAME.NES"));
  EXPECT_TRUE(sameIgnoringCase("~quarvo.$$$", "~QUARVO.$$$"));
  EXPECT_FALSE(sameIgnoringCase("GAME.NES", "GAME.NE"));
  EXPECT_FALSE(sameIgnoringCase("\x82", "\x90"));  // é and É in CP437
  EXPECT_FALSE(sameIgnoringCase("\xC3\xA9", "\xC3\x89"));  // é and É in UTF-8
  EXPECT_TRUE(sameIgnoringCase("", ""));
}

TEST(DosNames, PathsComeApartAtEitherSeparator) {
  // The drive letter comes back in upper case ("d:/roms" gives 'D') and does not itself mean the
  // root: "D:ROMS\A.NES" has a drive but is relative. Doubled and trailing separators add no empty
  // component, while "." and ".." are kept for the caller to resolve.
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
  // A colon is accepted only straight after a leading drive letter: "C:A:B" has a second one, and
  // the digit in "1:GAME" is no drive.
  for (const std::string path : {"A*.NES", "A?.NES", "TAB\tNAME.NES", "DEL\x7F.NES", "ROMS\\A:B", "C:A:B", "1:GAME"}) {
    SCOPED_TRACE(path);
    try {
      parseDosPath(path);
      // ADD_FAILURE does not return from the test, so the remaining paths are still tried.
      ADD_FAILURE() << "no error";
    } catch (const FsError& error) {
      EXPECT_EQ(FsErrorClass::kBadFileName, error.errorClass());
    }
  }
}

TEST(DosNames, APathIsItsFolderAndTheNameInIt) {
  // The cut falls after the last separator, or after the drive's colon when there is none. The
  // folder keeps that character, so folder and name joined give the path back unchanged: "C:" +
  // "GAME.NES".
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"GAME.NES", "", "GAME.NES"},
      {"ROMS\\GAME.NES", "ROMS\\", "GAME.NES"},
      {"roms/sub/x.nes", "roms/sub/", "x.nes"},
      {"C:\\ROMS\\GAME.NES", "C:\\ROMS\\", "GAME.NES"},
      {"C:GAME.NES", "C:", "GAME.NES"},
      {"C:", "C:", ""},
      {"\\GAME.NES", "\\", "GAME.NES"},
      {"ROMS\\", "ROMS\\", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const FolderAndName split = splitFolderAndName(c.path);
    EXPECT_EQ(c.folder, split.folder) << c.path;
    EXPECT_EQ(c.name, split.name) << c.path;
  }
}

}  // namespace
}  // namespace quarvo::testing
