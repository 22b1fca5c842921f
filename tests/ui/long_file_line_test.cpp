// The file line of a long name: one row of 80 whatever the name, the name
// shortened in its middle with "...", its start and extension kept, and every
// row below it where it stands for a short name, on every screen that shows
// the line. Short names show exactly as they always did.

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "support/quarvo_run.h"
#include "ui/editor_test_support.h"
#include "ui/header_display.h"

namespace quarvo::testing {
namespace {

constexpr char kLongName[] = "Teenage Mutant Ninja Turtles II - The Arcade Game (USA) (Rev 1).nes";
// 10 + 51 + 19 columns: the first 24 and the last 24 characters of the name.
constexpr char kLongFileLine[] = "Filename: TEENAGE MUTANT NINJA TUR...E GAME (USA) (REV 1).NES (80 Bytes in size)";

const Bytes kImage = imageWithHeader({2, 1, 0x10, 0x00}, 64);

TEST(NameWithin, ShortNamesStayAsTheyAre) {
  EXPECT_EQ("GAME.NES", nameWithin("GAME.NES", 51));
  EXPECT_EQ(std::string(51, 'A'), nameWithin(std::string(51, 'A'), 51));
  EXPECT_EQ("", nameWithin("", 10));
}

TEST(NameWithin, ALongNameKeepsItsStartAndItsExtension) {
  const std::string name = std::string(40, 'A') + std::string(40, 'B') + ".NES";
  const std::string shown = nameWithin(name, 51);
  EXPECT_EQ(51u, shown.size());
  EXPECT_EQ(std::string(24, 'A') + "..." + std::string(20, 'B') + ".NES", shown);
  // One character too many is enough to shorten it.
  EXPECT_EQ(std::string(24, 'A') + "..." + std::string(20, 'B') + ".NES",
            nameWithin(std::string(24, 'A') + std::string(24, 'B') + ".NES", 51));
}

TEST(NameWithin, ALongExtensionIsKeptWhileAQuarterIsLeftForTheStart) {
  // 12 columns kept: halves of 6 for a short extension; an extension of 9
  // takes the end and leaves the start 3; one of 10 would leave less than a
  // quarter, so the halves stand.
  EXPECT_EQ("ABCDEF...MN.XYZ", nameWithin("ABCDEFGHIJKLMN.XYZ", 15));
  EXPECT_EQ("ABC....ABCDEFGH", nameWithin("ABCDEFGHIJKLMN.ABCDEFGH", 15));
  EXPECT_EQ("ABCDEF...DEFGHI", nameWithin("ABCDEFGHIJKLMN.ABCDEFGHI", 15));
}

TEST(NameWithin, AUtf8NameIsNotCutInsideACharacter) {
  // "☃" is three bytes; neither side of the mark may hold part of one.
  std::string name;
  for (int i = 0; i < 30; ++i) name += "\xE2\x98\x83";
  name += ".NES";
  const std::string shown = nameWithin(name, 51);
  EXPECT_LE(shown.size(), 51u);
  EXPECT_TRUE(isValidUtf8(shown)) << shown;
  EXPECT_NE(std::string::npos, shown.find("..."));
  EXPECT_EQ(".NES", shown.substr(shown.size() - 4));
}

// The runs of the same command and keys on the same bytes, under a short
// name and under a long one.
struct TwoNames {
  TwoNames(const std::vector<std::string>& command, const char* keys)
      : shortRun(shortDir.path()), longRun(longDir.path()) {
    shortDir.write("GAME.NES", kImage);
    longDir.write(kLongName, kImage);
    pressKeys(shortRun.keys(), keys);
    pressKeys(longRun.keys(), keys);
    std::vector<std::string> arguments = command;
    arguments.push_back("GAME.NES");
    shortStatus = shortRun.run(arguments);
    arguments.back() = kLongName;
    longStatus = longRun.run(arguments);
  }

  TempDir shortDir;
  TempDir longDir;
  QuarvoRun shortRun;
  QuarvoRun longRun;
  int shortStatus = -1;
  int longStatus = -1;
};

// Every cell of every row but the file line's row 3, characters and colours.
void expectSameBelowTheFileLine(const ScreenModel& expected, const ScreenModel& actual, const std::string& when) {
  for (int row = 0; row < ScreenModel::kRows; ++row) {
    if (row == 2) continue;
    for (int col = 0; col < ScreenModel::kCols; ++col) {
      ASSERT_EQ(expected.cell(row, col), actual.cell(row, col))
          << when << ", row " << row + 1 << " col " << col + 1 << "\nexpected:\n"
          << expected.text() << "\nactual:\n"
          << actual.text();
    }
  }
}

TEST(LongFileLine, TheCheckShowsTheNameShortenedOnOneRow) {
  TwoNames runs({"-c:eq"}, "");
  EXPECT_EQ(0, runs.longStatus);
  EXPECT_EQ("Filename: GAME.NES (80 Bytes in size)", runs.shortRun.row(3));
  EXPECT_EQ(kLongFileLine, runs.longRun.row(3));
  EXPECT_EQ(80u, std::string(kLongFileLine).size());
  EXPECT_EQ("", runs.longRun.row(4));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", runs.longRun.row(5));
  expectSameBelowTheFileLine(runs.shortRun.screen(), runs.longRun.screen(), "the last screen");
}

TEST(LongFileLine, TheDuplicatesScreenShowsTheNameShortenedOnOneRow) {
  TwoNames runs({"-d"}, "");
  EXPECT_EQ(kLongFileLine, runs.longRun.row(3));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", runs.longRun.row(5));
  EXPECT_EQ("8kB VROM pages   : 1 (8kB)", runs.longRun.row(6));
}

// The editor draws its items by row: with a long name every screen it shows,
// key by key, is the short name's screen, and it saves the same bytes.
TEST(LongFileLine, TheEditorKeepsItsRowsForALongName) {
  const char* const keyScripts[] = {
      "Down Down Enter Down Enter Up Up Right Right Enter 4 2 Enter Down Left s",
      "Up Enter 9 Esc Up Left Down Down Enter R Down Enter s",
      "Tab Space Enter Up Up Up Enter Esc",
  };
  for (const char* keys : keyScripts) {
    SCOPED_TRACE(keys);
    TwoNames runs({"-e"}, keys);
    EXPECT_EQ(runs.shortStatus, runs.longStatus);
    const auto& shortScreens = runs.shortRun.keyWaitScreens();
    const auto& longScreens = runs.longRun.keyWaitScreens();
    ASSERT_EQ(shortScreens.size(), longScreens.size());
    ASSERT_FALSE(longScreens.empty());
    for (std::size_t i = 0; i < longScreens.size(); ++i) {
      EXPECT_EQ(kLongFileLine, cp437ToUtf8(longScreens[i].rowText(2))) << "at key " << i;
      expectSameBelowTheFileLine(shortScreens[i], longScreens[i], "at key " + std::to_string(i));
    }
    EXPECT_EQ(runs.shortDir.read("GAME.NES"), runs.longDir.read(kLongName));
  }
}

// A name that just fits is shown whole: 80 columns exactly, the row below
// still empty. One character more and it is shortened to the same 80.
TEST(LongFileLine, ANameThatJustFitsIsShownWhole) {
  const std::string fits = std::string(47, 'A') + ".NES";  // 10 + 51 + 19
  const std::string tooLong = std::string(48, 'A') + ".NES";
  TempDir dir;
  dir.write(fits, kImage);
  dir.write(tooLong, kImage);
  QuarvoRun whole(dir.path());
  EXPECT_EQ(0, whole.run({"-c:eq", fits}));
  EXPECT_EQ("Filename: " + fits + " (80 Bytes in size)", whole.row(3));
  EXPECT_EQ("", whole.row(4));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", whole.row(5));
  QuarvoRun shortened(dir.path());
  EXPECT_EQ(0, shortened.run({"-c:eq", tooLong}));
  EXPECT_EQ("Filename: " + std::string(24, 'A') + "..." + std::string(20, 'A') + ".NES (80 Bytes in size)",
            shortened.row(3));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", shortened.row(5));
}

// The closing message names the file in full; it may take two rows.
TEST(LongFileLine, MessagesNameTheFileInFull) {
  TempDir dir;
  dir.write(kLongName, kImage);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-s", kLongName}));
  const std::string message = "TEENAGE MUTANT NINJA TURTLES II - THE ARCADE GAME (USA) (REV 1).NES succesfully split!";
  EXPECT_EQ(message.substr(0, 79), run.row(3)) << "and a blank in column 80";
  EXPECT_EQ(message.substr(80), run.row(4));
}

}  // namespace
}  // namespace quarvo::testing
