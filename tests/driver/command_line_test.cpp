// Whole runs on one file: which token is the switch and which the path, how
// the path is split and its directories tested, the ".NES" default, the
// branches chosen by the command letter, the message of each outcome and the
// exit status.

#include <gtest/gtest.h>

#include <ostream>

#include "driver/canned_listings.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

constexpr char kCurrentGame[] = "Filename: GAME.NES (24592 Bytes in size)";    // 1 PRG page
constexpr char kDriveGame[] = "Filename: GAME.NES (40976 Bytes in size)";      // 2 PRG pages
constexpr char kNestedGame[] = "Filename: GAME.NES (57360 Bytes in size)";     // 3 PRG pages
constexpr char kAbnormal[] = "Program aborted abnormally!";

struct RunCase {
  std::vector<std::string> arguments;
  int exitStatus;
  std::string firstLine;               // the row under the title and its empty line
  std::vector<std::string> commands{};  // given to the command interpreter
  std::string deleted{};               // a name that the run removes
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << "arguments:";
  for (const auto& a : c.arguments) *os << " [" << a << "]";
}

// The current directory holds GAME.NES, GAME. and a few damaged files; drive
// C: is a directory of its own with ROMS\GAME.NES.
class OneFileRun : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    dir.write("GAME.NES", makeImage({.prgPages = 1}));
    dir.write("GAME.", makeImage({.prgPages = 1, .chrPages = 0}));
    dir.write("DRIVE_C/ROMS/GAME.NES", makeImage({.prgPages = 2}));
    dir.write("ROMS/NEW/GAME.NES", makeImage({.prgPages = 3}));
    Bytes bad = makeImage({});
    bad[3] = 0x1B;
    dir.write("BAD.NES", bad);
    dir.write("ROMS/NEW/BAD.NES", bad);
    dir.write("EMPTY.NES", {});
    dir.write("EMPTY", {});
    std::filesystem::create_directory(dir / "DIR.NES");
  }

  TempDir dir;
  CannedListings listings{dir};
};

TEST_P(OneFileRun, ShowsTheOutcome) {
  const RunCase& c = GetParam();
  QuarvoRun run(dir.path(), {.driveRoots = {{'C', (dir / "DRIVE_C").string()}}, .interpreter = &listings});
  EXPECT_EQ(c.exitStatus, run.run(c.arguments));
  EXPECT_EQ("Quarvo v3.b   iNES ROM-imagetool for Linux terminals", run.row(1));
  EXPECT_EQ("", run.row(2));
  EXPECT_EQ(c.firstLine, run.row(3));
  EXPECT_EQ(c.commands, run.commands());
  if (!c.deleted.empty()) {
    EXPECT_FALSE(dir.exists(c.deleted));
  }
  EXPECT_EQ(makeAttr(kLightGrey, kBlack), run.screen().attr()) << "the colours left at the end";
}

INSTANTIATE_TEST_SUITE_P(
    SwitchAndPath, OneFileRun,
    ::testing::Values(
        RunCase{{"-c", "game"}, 0, kCurrentGame}, RunCase{{"game", "-c"}, 0, kCurrentGame},
        RunCase{{"GAME", "/C"}, 0, kCurrentGame}, RunCase{{"/c", "game"}, 0, kCurrentGame},
        // A bare "-" or "/" is an empty switch: the default command.
        RunCase{{"-", "game"}, 0, kCurrentGame}, RunCase{{"/", "game"}, 0, kCurrentGame},
        // Every token but the switch is a path, done in order: one that names
        // no file is reported last (and its file-not-found is the status).
        RunCase{{"game", "other"}, 1, "OTHER.NES: File not found!"},
        RunCase{{"-c", "game", "-x"}, 1, "-X.NES: File not found!"},
        // The arguments are one command tail, split again at blanks and tabs.
        RunCase{{"-c game"}, 0, kCurrentGame}, RunCase{{"  -c\tgame  "}, 0, kCurrentGame},
        // Both tokens switches: the second one is the path.
        RunCase{{"-c", "-d"}, 1, "-D.NES: File not found!"},
        // The second switch keeps its "/" as a directory separator: C.NES in the root.
        RunCase{{"/d", "/c"}, 1, "C.NES: File not found!"}));

INSTANTIATE_TEST_SUITE_P(
    PathSplit, OneFileRun,
    ::testing::Values(
        RunCase{{"GAME"}, 0, kCurrentGame}, RunCase{{"GAME.NES"}, 0, kCurrentGame},
        RunCase{{"C:GAME.NES"}, 0, kCurrentGame}, RunCase{{"c:game"}, 0, kCurrentGame},
        RunCase{{"C:\\ROMS\\GAME.NES"}, 0, kDriveGame}, RunCase{{"c:/roms/game.nes"}, 0, kDriveGame},
        RunCase{{"ROMS\\NEW\\GAME"}, 0, kNestedGame}, RunCase{{".\\GAME"}, 0, kCurrentGame},
        RunCase{{"./game"}, 0, kCurrentGame}, RunCase{{"ROMS\\..\\GAME"}, 0, kCurrentGame},
        // Runs of backslashes count as one.
        RunCase{{"ROMS\\\\NEW\\\\\\GAME"}, 0, kNestedGame}, RunCase{{"roms//new/game"}, 0, kNestedGame},
        // A name ending in a dot keeps it and gets no extension.
        RunCase{{"game."}, 0, "Filename: GAME. (16400 Bytes in size)"},
        // No file name and no switch: the name ".NES".
        RunCase{{"ROMS\\"}, 1, ".NES: File not found!"}, RunCase{{"ROMS\\."}, 1, ".NES: File not found!"},
        // Each directory is tested in turn; the message names the directory
        // part built so far, its trailing backslash included.
        RunCase{{"NOPE\\NEW\\GAME"}, 1, "NOPE\\: Path not found!"},
        RunCase{{"ROMS\\NOPE\\GAME"}, 1, "ROMS\\NOPE\\: Path not found!"},
        RunCase{{"ROMS\\\\NOPE\\\\GAME"}, 1, "ROMS\\NOPE\\: Path not found!"},
        RunCase{{"roms/nope/game"}, 1, "ROMS\\NOPE\\: Path not found!"},
        RunCase{{"C:\\NOPE\\GAME.NES"}, 1, "C:\\NOPE\\: Path not found!"},
        RunCase{{"ROMS\\NOPE\\A*\\GAME"}, 1, "ROMS\\NOPE\\: Path not found!"},
        // An empty file does not count as a directory (and is gone afterwards).
        RunCase{{"EMPTY\\GAME"}, 1, "EMPTY\\: Path not found!", {}, "EMPTY"},
        // From the first wildcard on nothing is tested (a test of "NOPE?"
        // would be a bad file name): the walk lists the directories.
        RunCase{{"C:\\ROMS\\A?\\GAME?.NES"}, 1, "C:\\ROMS\\A?\\: Path not found!",
                {"DIR C:\\ROMS\\A?/AD/ON/B/S>~QUARVOD.$$$"}},
        RunCase{{"NOPE?\\NEW\\GAME"}, 1, "NOPE?\\NEW\\: Path not found!",
                {"DIR NOPE?\\NEW/AD/ON/B/S>~QUARVOD.$$$"}},
        // A wildcard name that matches nothing prints nothing at all.
        RunCase{{"*"}, 0, "", {"DIR *.NES/ON/B>~QUARVOF.$$$"}},
        RunCase{{"roms\\new\\g*", "-c"}, 0, "", {"DIR ROMS\\NEW\\G*.NES/ON/B>~QUARVOF.$$$"}}));

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OneFileRun,
    ::testing::Values(
        // A command letter that does not exist is only noticed on a good image.
        RunCase{{"-x", "missing"}, 1, "MISSING.NES: File not found!"},
        RunCase{{"-x", "bad"}, 1, "BAD.NES: No valid header found!"},
        // The name alone, never its directory.
        RunCase{{"ROMS\\NEW\\MISSING"}, 1, "MISSING.NES: File not found!"},
        RunCase{{"ROMS\\NEW\\BAD"}, 1, "BAD.NES: No valid header found!"},
        RunCase{{"-c", "EMPTY.NES"}, 1, "EMPTY.NES: File not found!", {}, "EMPTY.NES"},
        RunCase{{"AB:C"}, 1, "AB:C.NES: Bad filename!"},
        RunCase{{"DIR.NES"}, 1, kAbnormal}, RunCase{{"-x", "DIR.NES"}, 1, kAbnormal}));

TEST_F(OneFileRun, MessagesAreBrightWhiteOnBlackAndEndTheirLine) {
  for (const char* name : {"MISSING", "BAD", "DIR.NES", "NOPE\\GAME", "AB:C"}) {
    QuarvoRun run(dir.path());
    run.run({name});
    const std::string message = run.row(3);
    ASSERT_FALSE(message.empty()) << name;
    for (std::size_t col = 1; col <= message.size(); ++col) {
      EXPECT_EQ(kBrightWhite, run.foreground(3, static_cast<int>(col))) << name << " column " << col;
      EXPECT_EQ(kBlack, run.background(3, static_cast<int>(col))) << name << " column " << col;
    }
    EXPECT_EQ("", run.row(4)) << name;
    EXPECT_EQ(3, run.screen().cursorRow()) << name << ": the message ends with a line break";
    EXPECT_EQ(0, run.screen().cursorCol()) << name;
  }
}

// A Linux path as the path token: the "/" of a path that is not token 1 is a
// directory separator, and the names are found whatever their case.
TEST_F(OneFileRun, AbsoluteLinuxPath) {
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c", (dir / "roms/new/game.nes").string()}));
  EXPECT_EQ(kNestedGame, run.row(3));
}

TEST_F(OneFileRun, DuplicatesCommandStartsWithTheFileAndPageLines) {
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-d", "roms\\new\\game"}));
  EXPECT_EQ(kNestedGame, run.row(3));
  EXPECT_EQ("", run.row(4));
  EXPECT_EQ("16kB ROM pages   : 3 (48kB)", run.row(5));
  EXPECT_EQ("8kB VROM pages   : 1 (8kB)", run.row(6));
  EXPECT_EQ("", run.row(7));
}

// The editor, the split and the join get the file without a header display
// of the dispatcher's own; J does not even test that the file exists and
// reports the missing part instead.
TEST_F(OneFileRun, OtherCommandsShowNoHeaderOfTheirOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"-e", "MISSING.NES: File not found!"},
      {"-s", "MISSING.NES: File not found!"},
      {"-j", "MISSING.PRG not found!"},
      {"-j:h", "MISSING.HDR not found!"},
  };
  for (const auto& [command, message] : cases) {
    QuarvoRun run(dir.path());
    run.run({command, "missing"});
    EXPECT_EQ(message, run.row(3)) << command;
  }
}

// Each argument is one token, as the shell passed it: a quoted name keeps its
// blanks, wherever the switch stands, and in the directories of the path too.
TEST(ArgumentTokens, AQuotedNameWithBlanksIsOneToken) {
  TempDir dir;
  dir.write("Super Mario Bros. 3 (U).nes", makeImage({.prgPages = 1}));
  dir.write("SUPER.NES", makeImage({.prgPages = 2}));
  dir.write("My Roms/Top Gun (U).nes", makeImage({.prgPages = 3}));
  const struct {
    std::vector<std::string> arguments;
    const char* fileLine;
  } cases[] = {
      {{"-c:eq", "Super Mario Bros. 3 (U).nes"}, "Filename: SUPER MARIO BROS. 3 (U).NES (24592 Bytes in size)"},
      {{"Super Mario Bros. 3 (U).nes", "-c:eq"}, "Filename: SUPER MARIO BROS. 3 (U).NES (24592 Bytes in size)"},
      {{"-c:eq", "  Super Mario Bros. 3 (U).nes\t"}, "Filename: SUPER MARIO BROS. 3 (U).NES (24592 Bytes in size)"},
      {{"-c:eq", "my roms/top gun (u)"}, "Filename: TOP GUN (U).NES (57360 Bytes in size)"},
      {{"-c:eq", "My Roms\\Top Gun (U).nes"}, "Filename: TOP GUN (U).NES (57360 Bytes in size)"},
      // A third argument is a path too, blanks and all: it is checked last.
      {{"-c:eq", "super", "Super Mario Bros. 3 (U).nes"}, "Filename: SUPER MARIO BROS. 3 (U).NES (24592 Bytes in size)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run(c.arguments)) << run.transcript();
    EXPECT_EQ(c.fileLine, run.row(3));
    EXPECT_EQ(0u, run.row(5).rfind("16kB ROM pages   : ", 0)) << run.row(5);
  }
}

// Arguments that are empty or only blanks are no tokens: what follows them
// takes their place.
TEST(ArgumentTokens, EmptyAndBlankArgumentsAreSkipped) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 1}));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"", "-c:eq", "game"}, {"-c:eq", "", "game"}, {"  ", "game", "\t", "-c:eq"},
        {"-c:eq", " ", "\t \t", "game"}}) {
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run(arguments));
    EXPECT_EQ(kCurrentGame, run.row(3));
  }
  QuarvoRun blanksOnly(dir.path());
  EXPECT_EQ(2, blanksOnly.run({"", " ", "\t"})) << "no tokens at all: the usage pages";
  EXPECT_EQ("Subcommands:", blanksOnly.row(3));
}

// A name with blanks is its own token even where it was once cut: before, the
// arguments were joined and split again, and "-s" with this name looked for
// SUPER.NES.
TEST(ArgumentTokens, TheNameIsNotCutAtItsFirstBlank) {
  TempDir dir;
  dir.write("Super Mario Bros. 3 (U).nes", makeImage({.prgPages = 1, .chrPages = 1}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-s", "Super Mario Bros. 3 (U).nes"})) << run.transcript();
  EXPECT_EQ("SUPER MARIO BROS. 3 (U).NES succesfully split!", run.row(3));
  EXPECT_EQ(std::string::npos, run.transcript().find("File not found"));
}

// A CR or NUL inside an argument ends the command line there, as the command
// tail always ended: what follows, in it or in later arguments, is not read.
TEST(ArgumentTokens, ACarriageReturnOrNulEndsTheCommandLine) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 1}));
  const std::string nul("game\0other", 10);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-c:eq", "game\rother"}, {"-c:eq", nul}, {"game", "-c:eq\r", "other"}}) {
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run(arguments));
    EXPECT_EQ(kCurrentGame, run.row(3));
  }
  QuarvoRun cut(dir.path());
  EXPECT_EQ(2, cut.run({"-c\r", "game"})) << "the switch alone is left: the usage pages";
}

}  // namespace
}  // namespace quarvo::testing
