// Every argument of the command line counts: the switch wherever it stands,
// every other argument a path or a wildcard, all done in order as one walk
// with one exit status; and a name is looked up as it was typed first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_pieces.h"
#include "support/image_builder.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// The images of a run, told apart by their PRG pages: 1, 2 or 3 (16k, 32k, 48k).
const Bytes kOne = makeImage({.prgPages = 1});
const Bytes kTwo = makeImage({.prgPages = 2});
const Bytes kThree = makeImage({.prgPages = 3});
constexpr char kOneLine[] = "(24592 Bytes in size)";
constexpr char kTwoLine[] = "(40976 Bytes in size)";
constexpr char kThreeLine[] = "(57360 Bytes in size)";

// The lines of a listing (-l), one per image.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A shell hands over each name as it is on disk: one that the name rules
// would read otherwise (a colon as a drive, a control character) is still
// the file of exactly those bytes.
TEST(EveryArgument, ShellExpandedOddNamesAreTheFilesOfThoseBytes) {
  TempDir dir;
  dir.write("Mirror: The Game.nes", kOne);
  dir.write("new\nline.nes", kTwo);
  dir.write("tab\there.nes", kThree);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-l", "Mirror: The Game.nes", "new\nline.nes", "tab\there.nes"})) << run.errors();
  EXPECT_EQ("", run.errors());
  const std::string rows = run.output();
  const std::size_t first = rows.find(" 16k ");
  const std::size_t second = rows.find(" 32k ");
  const std::size_t third = rows.find(" 48k ");
  ASSERT_NE(std::string::npos, third) << rows;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(std::string::npos, rows.find("Mirror: The Game.nes\n")) << rows;
  EXPECT_NE(std::string::npos, rows.find("new\nline.nes\n")) << rows;
  EXPECT_NE(std::string::npos, rows.find("tab\there.nes\n")) << rows;
}

TEST(EveryArgument, ShellExpandedNamesAreEachDoneInOrder) {
  TempDir dir;
  dir.write("a.nes", kOne);
  dir.write("b.nes", kTwo);
  dir.write("c.nes", kThree);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"the switch first", {"-l", "a.nes", "b.nes", "c.nes"}},
      {"the switch last", {"a.nes", "b.nes", "c.nes", "-l"}},
      {"the switch among them", {"a.nes", "-l", "b.nes", "c.nes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run(c.arguments));
    const std::vector<std::string> lines = linesOf(run.transcript());
    ASSERT_EQ(3u, lines.size()) << run.transcript();
    EXPECT_NE(std::string::npos, lines[0].find(" 16k ")) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find(" 32k ")) << lines[1];
    EXPECT_NE(std::string::npos, lines[2].find(" 48k ")) << lines[2];
  }
}

TEST(EveryArgument, EachPathOfACheckIsCheckedWithThePromptBetween) {
  TempDir dir;
  dir.write("A.NES", kOne);
  dir.write("B.NES", kTwo);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:eq", "a", "b"}));
  const std::string& text = run.transcript();
  EXPECT_EQ(1, countLines(text, std::string("Filename: A.NES ") + kOneLine)) << text;
  EXPECT_EQ(1, countLines(text, std::string("Filename: B.NES ") + kTwoLine)) << text;
  EXPECT_LT(text.find("Filename: A.NES"), text.find("within 2 seconds to quit")) << text;
  EXPECT_LT(text.find("within 2 seconds to quit"), text.find("Filename: B.NES")) << text;
}

TEST(EveryArgument, QuittingAtThePromptLeavesTheOtherPaths) {
  TempDir dir;
  dir.write("A.NES", kOne);
  dir.write("B.NES", kTwo);
  QuarvoRun run(dir.path());
  run.keys().type("q");
  EXPECT_EQ(0, run.run({"-c:eq", "a", "b"}));
  EXPECT_TRUE(contains(run.transcript(), "Filename: A.NES")) << run.transcript();
  EXPECT_FALSE(contains(run.transcript(), "Filename: B.NES")) << run.transcript();
}

// One status over all: a path that names no file is reported and makes it 1,
// and the paths after it are done all the same.
TEST(EveryArgument, APathThatNamesNoFileIsReportedAndTheRestAreDone) {
  TempDir dir;
  dir.write("A.NES", kOne);
  dir.write("C.NES", kThree);
  QuarvoRun run(dir.path());
  EXPECT_EQ(1, run.run({"-c:eq", "a", "missing", "c"}));
  const std::string& text = run.transcript();
  EXPECT_TRUE(contains(text, "Filename: A.NES")) << text;
  EXPECT_EQ(1, countLines(text, "MISSING.NES: File not found!")) << text;
  EXPECT_TRUE(contains(text, "Filename: C.NES")) << text;
}

TEST(EveryArgument, WhichArgumentIsTheSwitch) {
  TempDir dir;
  dir.write("GAME.NES", kOne);
  dir.write("B.NES", kTwo);
  dir.write("-weird.nes", kTwo);
  dir.write("-D.NES", kThree);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string shown;  // a line of the transcript
  } cases[] = {
      {"a second switch is a path", {"-c:eq", "-d"}, 0, std::string("Filename: -D.NES ") + kThreeLine},
      {"\"--\" ends the search for it", {"--", "-weird"}, 0, std::string("Filename: -WEIRD.NES ") + kTwoLine},
      {"a switch before \"--\" counts", {"-c:eq", "--", "-weird"}, 0,
       std::string("Filename: -WEIRD.NES ") + kTwoLine},
      {"\"--\" is no path", {"-c:eq", "game", "--"}, 0, std::string("Filename: GAME.NES ") + kOneLine},
      {"a \"-\" switch anywhere", {"game", "b", "-c:eq"}, 0, std::string("Filename: B.NES ") + kTwoLine},
      {"the first \"-\" argument is it", {"game", "-weird", "-c:eq"}, 2, "Usage: Quarvo [command[subcommand(s)]] [[drive:][path]filename]"},
      // A "/" switch stands first or second, as always; later it is a path
      // (C.NES in the root).
      {"a \"/\" switch second", {"game", "/c:eq"}, 0, std::string("Filename: GAME.NES ") + kOneLine},
      {"a \"/\" third is a path", {"-c:eq", "game", "/c"}, 1, "C.NES: File not found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QuarvoRun run(dir.path());
    EXPECT_EQ(c.status, run.run(c.arguments)) << run.transcript();
    EXPECT_EQ(1, countLines(run.transcript(), c.shown)) << run.transcript();
  }
}

// A listing is for scripts: a path or a wildcard that matched nothing is no
// success there. Elsewhere an empty wildcard stays quiet and fine, as always.
TEST(EveryArgument, AWildcardThatMatchesNothingFailsAListing) {
  TempDir dir;
  dir.write("A.NES", kOne);
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"-l", "a*"}, 0},
      {{"-l", "a*", "zz*"}, 1},
      {{"-l", "zz*", "a*"}, 1},
      {{"-l", "zz?\\*.nes"}, 1},
      {{"-c:eq", "zz*"}, 0},
  };
  for (const auto& c : cases) {
    QuarvoRun run(dir.path());
    EXPECT_EQ(c.status, run.run(c.arguments)) << c.arguments[1] << "\n" << run.transcript();
  }
}

// With Same.nes, same.nes and SAME.NES in one folder each name typed finds
// its own file; a name that is none of them finds the first in byte order,
// SAME.NES, as the upper-cased name always did.
TEST(TheNameAsTyped, EachCaseVariantFindsItsOwnFile) {
  TempDir dir;
  dir.write("SAME.NES", kOne);
  dir.write("Same.nes", kTwo);
  dir.write("same.nes", kThree);
  const struct {
    const char* typed;
    const char* size;  // of the listing
  } cases[] = {{"SAME.NES", " 16k "}, {"Same.nes", " 32k "}, {"same.nes", " 48k "}, {"sAmE.nEs", " 16k "},
               {"SAME", " 16k "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-l", c.typed}));
    const std::vector<std::string> lines = linesOf(run.transcript());
    ASSERT_EQ(1u, lines.size()) << run.transcript();
    EXPECT_NE(std::string::npos, lines[0].find(c.size)) << lines[0];
  }
}

// What a command does to the file goes to the file typed; the files it makes
// keep their upper-case names.
TEST(TheNameAsTyped, ACommandWorksOnTheFileTypedAndMakesUpperCaseNames) {
  TempDir dir;
  dir.write("SAME.NES", kOne);
  dir.write("same.nes", kThree);
  QuarvoRun split(dir.path());
  EXPECT_EQ(0, split.run({"-s:p", "same.nes"}));
  EXPECT_EQ(Bytes(kThree.begin() + 16, kThree.begin() + 16 + 3 * 16384), dir.read("SAME.PRG"));

  const Bytes twice = ImageBuilder().spellPages("AAAA", "").build();  // two PRG pages alike
  dir.write("same.nes", twice);
  QuarvoRun dupes(dir.path());
  EXPECT_EQ(0, dupes.run({"-d:a", "same.nes"}));
  EXPECT_EQ(twice, dir.read("SAME.BAK")) << dupes.transcript();
  EXPECT_EQ(16u + 16384u, dir.read("same.nes").size()) << dupes.transcript();
  EXPECT_EQ(kOne, dir.read("SAME.NES")) << "the other variant is untouched";
}

TEST(TheNameAsTyped, ADirectoryTypedFindsItsOwnToo) {
  TempDir dir;
  dir.write("ROMS/GAME.NES", kOne);
  dir.write("Roms/GAME.NES", kTwo);
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"ROMS\\game", kOneLine}, {"Roms\\game", kTwoLine}, {"roms/game", kOneLine}, {"Roms/*.nes", kTwoLine}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-c:eq", c.typed}));
    EXPECT_EQ(1, countLines(run.transcript(), std::string("Filename: GAME.NES ") + c.shown)) << run.transcript();
  }
}

}  // namespace
}  // namespace quarvo::testing
