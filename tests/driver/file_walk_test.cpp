// The wildcard walk, run as the user runs it: a command line and keys in, the
// files handed to the command, the prompts between them and the command texts
// given to the interpreter out.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "console/key.h"
#include "host/unreadable_directory.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr char kPrompt[] = "--";

// An image of a size that tells which one was handled: 16 + n * 16 KiB + 8 KiB.
Bytes imageOf(int prgPages) { return makeImage({.prgPages = prgPages}); }
std::string handled(const std::string& name, int prgPages) {
  return name + " " + std::to_string(16 + prgPages * 16384 + 8192);
}

// What the run did, from its transcript: each file the command showed (name
// and size), each closing message of a file, and "--" for each prompt
// between files.
std::vector<std::string> eventsOf(const std::string& transcript) {
  static const std::regex kFileLine(R"(^Filename: (.*) \((\d+) Bytes in size\)$)");
  static const std::regex kMessage(
      R"(^.*: (File not found|Path not found|No valid header found|Bad filename)!$|^Program aborted.*$)");
  std::vector<std::string> events;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, kFileLine)) {
      events.push_back(match[1].str() + " " + match[2].str());
    } else if (std::regex_match(line, kMessage)) {
      events.push_back(line);
    } else if (line.rfind("Press [ESC] or [Q]", 0) == 0) {
      events.push_back(kPrompt);
    }
  }
  return events;
}

using Lines = std::vector<std::string>;

// Whatever the end, no listing file may stay behind.
void expectNoListingLeft(const stdfs::path& directory) {
  for (const auto& entry : stdfs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(0u, name.rfind("~QUARVO", 0)) << "left behind: " << name;
  }
}

// A tree of ROMS:      GAME1.NES (1 PRG page), game2.nes (2), OTHER.TXT
//   ROMS\a1:           GAME.NES (3), GAME3.NES (4)
//   ROMS\A2:           nothing
//   ROMS\B\A3:         GAME.NES (5)
void buildRoms(const TempDir& dir) {
  dir.write("ROMS/GAME1.NES", imageOf(1));
  dir.write("ROMS/game2.nes", imageOf(2));
  dir.writeText("ROMS/OTHER.TXT", "text");
  dir.write("ROMS/a1/GAME.NES", imageOf(3));
  dir.write("ROMS/a1/GAME3.NES", imageOf(4));
  stdfs::create_directories(dir / "ROMS/A2");
  dir.write("ROMS/B/A3/GAME.NES", imageOf(5));
}

TEST(FileWalk, TheFourShapesOfAWalk) {
  const struct {
    const char* path;
    Lines commands;
    Lines events;
  } cases[] = {
      {"ROMS\\GAME1.NES", {}, {handled("GAME1.NES", 1)}},
      {"roms\\game?.nes",
       {"DIR ROMS\\GAME?.NES/ON/B>~QUARVOF.$$$"},
       {handled("GAME1.NES", 1), kPrompt, handled("GAME2.NES", 2)}},
      {"ROMS\\A?\\GAME.NES",
       {"DIR ROMS\\A?/AD/ON/B/S>~QUARVOD.$$$"},
       {handled("GAME.NES", 3), kPrompt, "GAME.NES: File not found!", kPrompt, handled("GAME.NES", 5)}},
      {"ROMS\\A?\\GAME*",
       {"DIR ROMS\\A?/AD/ON/B/S>~QUARVOD.$$$", "DIR ROMS\\a1\\GAME*.NES/ON/B>~QUARVOF.$$$",
        "DIR ROMS\\A2\\GAME*.NES/ON/B>~QUARVOF.$$$", "DIR ROMS\\B\\A3\\GAME*.NES/ON/B>~QUARVOF.$$$"},
       {handled("GAME.NES", 3), kPrompt, handled("GAME3.NES", 4), kPrompt, handled("GAME.NES", 5)}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    buildRoms(dir);
    QuarvoRun run(dir.path());
    run.run({"-c:eq", c.path});
    EXPECT_EQ(c.commands, run.commands()) << c.path;
    EXPECT_EQ(c.events, eventsOf(run.transcript())) << c.path;
    EXPECT_EQ(std::string::npos, run.screenText().find("Press [")) << "a prompt after the last file: " << c.path;
    expectNoListingLeft(dir.path());
  }
}

TEST(FileWalk, CommandTextsKeepTheDriveAndTheListedDirectories) {
  TempDir dir;
  dir.write("roms/a1/GAME1.NES", imageOf(1));
  dir.write("roms/a1/deeper/a2/game2.nes", imageOf(2));
  stdfs::create_directories(dir / "cwd");
  QuarvoRun run(dir / "cwd", {.driveRoots = {{'C', dir.path().string()}}});
  run.run({"-c:eq", "c:\\roms\\a?\\game?.nes"});
  const Lines expected = {"DIR C:\\ROMS\\A?/AD/ON/B/S>~QUARVOD.$$$",
                          "DIR C:\\ROMS\\a1\\GAME?.NES/ON/B>~QUARVOF.$$$",
                          "DIR C:\\ROMS\\a1\\deeper\\a2\\GAME?.NES/ON/B>~QUARVOF.$$$"};
  EXPECT_EQ(expected, run.commands());
  EXPECT_EQ((Lines{handled("GAME1.NES", 1), kPrompt, handled("GAME2.NES", 2)}), eventsOf(run.transcript()));
  expectNoListingLeft(dir / "cwd");
}

TEST(FileWalk, PromptBetweenDirectoriesEvenWhenTheLastHoldsNothing) {
  TempDir dir;
  dir.write("A1/GAME.NES", imageOf(1));
  stdfs::create_directories(dir / "A2");
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:eq", "A?\\*.NES"}));
  EXPECT_EQ((Lines{handled("GAME.NES", 1), kPrompt}), eventsOf(run.transcript()));
  // The screen was reset for the next directory, which had nothing.
  EXPECT_EQ(run.row(1) + "\n", run.screenText());
  expectNoListingLeft(dir.path());
}

// The prompt itself (texts, keys, its window on the clock) has tests of its
// own; here it stands between files of real listings, both of them open.
TEST(FileWalk, ThePromptBetweenListedFilesQuitsOrGoesOn) {
  const struct {
    const char* what;
    const char* commandSwitch;
    double pauseBeforeKey;
    char key;
    bool quits;
  } cases[] = {
      {"Esc", "-c:eq", 0, '\x1b', true},
      {"q", "-c:eq", 0, 'q', true},
      {"Q", "-c:eq", 0, 'Q', true},
      {"any other key", "-c:eq", 0, 'x', false},
      {"Esc after the window", "-c:eq", 100, '\x1b', false},
      {"Esc after a long wait under W", "-c:eqw", 100, '\x1b', true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("A1/X1.NES", imageOf(1));
    dir.write("A1/X2.NES", imageOf(2));
    dir.write("A2/X3.NES", imageOf(3));
    QuarvoRun run(dir.path());
    if (c.pauseBeforeKey > 0) run.keys().pause(c.pauseBeforeKey);
    run.keys().type(std::string(1, c.key));
    run.run({c.commandSwitch, "A?\\X?.NES"});
    const Lines expected = c.quits ? Lines{handled("X1.NES", 1), kPrompt}
                                   : Lines{handled("X1.NES", 1), kPrompt, handled("X2.NES", 2), kPrompt,
                                           handled("X3.NES", 3)};
    EXPECT_EQ(expected, eventsOf(run.transcript())) << c.what;
    // Quitting with both listings open deletes both, and lists nothing more.
    if (c.quits) {
      EXPECT_EQ(2u, run.commands().size()) << c.what;
    }
    expectNoListingLeft(dir.path());
  }
}

TEST(FileWalk, EntriesThatAreNoFilesAbortOnlyThemselves) {
  TempDir dir;
  stdfs::create_directories(dir / "GAME0.NES");
  dir.write("GAME1.NES", imageOf(1));
  ASSERT_EQ(0, ::mkfifo((dir / "GAME2.NES").c_str(), 0644));
  dir.write("GAME3.NES", imageOf(3));
  ::alarm(20);  // a FIFO that blocked would end the test here
  QuarvoRun run(dir.path());
  run.run({"-c:eq", "GAME?"});
  ::alarm(0);
  const Lines expected = {"Program aborted abnormally!", kPrompt, handled("GAME1.NES", 1), kPrompt,
                          "Program aborted abnormally!", kPrompt, handled("GAME3.NES", 3)};
  EXPECT_EQ(expected, eventsOf(run.transcript()));
  expectNoListingLeft(dir.path());
}

TEST(FileWalk, TheListingMatchesItsOwnPatternInTheCurrentDirectory) {
  TempDir dir;
  dir.write("SAVE.$$$", imageOf(1));
  QuarvoRun run(dir.path());
  run.run({"-c:eq", "*.$$$"});
  // Its last line taken, the listing is gone before its own name comes up.
  EXPECT_EQ((Lines{handled("SAVE.$$$", 1), kPrompt, "~QUARVOF.$$$: File not found!"}),
            eventsOf(run.transcript()));
  expectNoListingLeft(dir.path());
}

TEST(FileWalk, BothListingsMatchWhenTheCurrentDirectoryIsWalked) {
  TempDir dir;
  stdfs::create_directories(dir / "cwd");
  stdfs::create_directories(dir / "cwe");
  QuarvoRun run(dir / "cwd");
  run.run({"-c:eq", "..\\CW?\\*.$$$"});
  // The directory listing is still open (cwe is left) and is handled like
  // any other entry; the walk goes on after it.
  const Lines expected = {"~QUARVOD.$$$: No valid header found!", kPrompt, "~QUARVOF.$$$: File not found!",
                          kPrompt};
  EXPECT_EQ(expected, eventsOf(run.transcript()));
  EXPECT_EQ(3u, run.commands().size());
  expectNoListingLeft(dir / "cwd");
}

TEST(FileWalk, NothingMatchingShowsTheTitleAlone) {
  TempDir dir;
  dir.write("GAME.NES", imageOf(1));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:eq", "NOTHING*"}));
  EXPECT_EQ(Lines{"DIR NOTHING*.NES/ON/B>~QUARVOF.$$$"}, run.commands());
  EXPECT_EQ(0u, run.row(1).rfind("Quarvo v3.b   iNES ROM-imagetool", 0));
  EXPECT_EQ(run.row(1) + "\n", run.transcript());
  expectNoListingLeft(dir.path());
}

TEST(FileWalk, NamesWithBlanksAndSymbolsAreWalked) {
  const struct {
    const char* path;
    Lines commands;
    Lines events;
  } cases[] = {
      {"MY*", {"DIR MY*.NES/ON/B>~QUARVOF.$$$"}, {handled("MY GAME.NES", 1)}},
      {"MY?ROMS\\*+*",
       {"DIR MY?ROMS/AD/ON/B/S>~QUARVOD.$$$", "DIR MY ROMS\\*+*.NES/ON/B>~QUARVOF.$$$"},
       {handled("A+B & C.NES", 2)}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("my game.nes", imageOf(1));
    dir.write("MY ROMS/a+b & c.nes", imageOf(2));
    QuarvoRun run(dir.path());
    run.run({"-c:eq", c.path});
    EXPECT_EQ(c.commands, run.commands()) << c.path;
    EXPECT_EQ(c.events, eventsOf(run.transcript())) << c.path;
    expectNoListingLeft(dir.path());
  }
}

TEST(FileWalk, AWildcardDirectoryMatchingNothingIsPathNotFound) {
  for (const char* path : {"ROMS\\Z?\\*.NES", "Z*\\GAME.NES"}) {
    TempDir dir;
    buildRoms(dir);
    QuarvoRun run(dir.path());
    run.run({"-c:eq", path});
    const std::string directory = std::string(path).substr(0, std::string(path).rfind('\\') + 1);
    EXPECT_EQ(Lines{directory + ": Path not found!"}, eventsOf(run.transcript())) << path;
    EXPECT_EQ(1u, run.commands().size()) << path;
    expectNoListingLeft(dir.path());
  }
}

TEST(FileWalk, ADirectoryThatCannotBeReadAbortsItsListing) {
  const struct {
    const char* what;
    const char* path;
    bool secretInRoms;  // an unreadable directory that DIR /S must go through
    Lines events;
  } cases[] = {
      {"a directory listing", "ROMS\\A?\\*.NES", true, {"Program aborted abnormally!"}},
      {"a file listing, more directories left", "ROMS\\L?\\*.NES", false,
       {"Program aborted abnormally!", kPrompt, handled("GAME.NES", 2)}},
      {"the one file listing", "LOCKED\\*.NES", false, {"Program aborted abnormally!"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("ROMS/A1/GAME.NES", imageOf(1));
    dir.write("LOCKED/GAME.NES", imageOf(3));
    stdfs::create_directory_symlink("../LOCKED", dir / "ROMS/L1");  // listed, not entered by DIR /S
    dir.write("ROMS/L2/GAME.NES", imageOf(2));
    if (c.secretInRoms) stdfs::create_directories(dir / "ROMS/SECRET/A2");
    UnreadableDirectories locked(dir, {"LOCKED", c.secretInRoms ? "ROMS/SECRET" : "LOCKED"});
    if (!locked.effective()) GTEST_SKIP() << "read access cannot be taken away here";
    QuarvoRun run(dir.path());
    run.run({"-c:eq", c.path});
    EXPECT_EQ(c.events, eventsOf(run.transcript())) << c.what;
    expectNoListingLeft(dir.path());
  }
}


// Two names that differ only in case are two files: each is handled once,
// under the name the listing gave, though both show in upper case.
TEST(FileWalkOnDisk, NamesDifferingOnlyInCaseAreEachHandledOnce) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 0}));
  dir.write("game.nes", makeImage({.prgPages = 1, .chrPages = 0, .footer = Bytes(5, 1)}));
  QuarvoRun run(dir.path());
  run.keys().type("xy");  // on to the next file, then truncate its footer
  EXPECT_EQ(0, run.run({"-c:e", "*.nes"}));
  const std::string& text = run.transcript();
  EXPECT_NE(std::string::npos, text.find("Filename: GAME.NES (32784 Bytes in size)")) << text;
  EXPECT_NE(std::string::npos, text.find("Filename: GAME.NES (16405 Bytes in size)")) << text;
  EXPECT_EQ(makeImage({.prgPages = 1, .chrPages = 0}), dir.read("game.nes"));
  EXPECT_EQ(makeImage({.prgPages = 2, .chrPages = 0}), dir.read("GAME.NES"));
}

}  // namespace
}  // namespace quarvo::testing
