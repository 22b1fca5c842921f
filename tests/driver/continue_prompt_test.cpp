// The prompt between the files of a walk: its texts and colours, which keys
// quit, the window of 1 to 2 seconds on the clock (midnight included), the
// wait without a time limit under W, and what is left on disk afterwards.

#include <gtest/gtest.h>

#include <cmath>

#include "driver/canned_listings.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

constexpr char kWindowPrompt[] =
    "Press [ESC] or [Q] within 2 seconds to quit or any other key to continue.";
constexpr char kWaitPrompt[] = "Press [ESC] or [Q] to quit or any other key to continue with the next file.";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

int rowStartingWith(const ScreenModel& screen, const std::string& start) {
  for (int r = 0; r < ScreenModel::kRows; ++r) {
    if (screen.rowUtf8(r).rfind(start, 0) == 0) return r;
  }
  return -1;
}

// Two good images named by the file listing of the current directory; the
// switch answers every question "n" and skips the edit question, so that the
// prompt is the only reader of keys.
class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("A.NES", makeImage({.prgPages = 1}));
    dir.write("B.NES", makeImage({.prgPages = 2}));
    listings.namesByDirectory[""] = {"a.nes", "b.nes"};
  }
  QuarvoRun::Options options() { return {.interpreter = &listings}; }
  bool reachedSecondFile(const QuarvoRun& run) const {
    return run.transcript().find("Filename: B.NES") != std::string::npos;
  }
  void expectNoListingLeft() const {
    EXPECT_FALSE(dir.exists("~QUARVOF.$$$"));
    EXPECT_FALSE(dir.exists("~QUARVOD.$$$"));
  }

  TempDir dir;
  CannedListings listings{dir};
};

TEST_F(Walk, PromptStartsOnANewLineWithYellowKeyNames) {
  for (const bool wait : {false, true}) {
    QuarvoRun run(dir.path(), options());
    run.keys().type("x");
    EXPECT_EQ(0, run.run({wait ? "-ceqw" : "-ceq", "*"}));
    ASSERT_FALSE(run.keyWaitScreens().empty());
    const ScreenModel& screen = run.keyWaitScreens().front();
    const std::string prompt = wait ? kWaitPrompt : kWindowPrompt;
    const int row = rowStartingWith(screen, "Press [");
    ASSERT_GT(row, 3) << wait;
    EXPECT_EQ(prompt, screen.rowUtf8(row));
    EXPECT_EQ("", screen.rowUtf8(row - 1)) << "an empty line before the prompt";
    EXPECT_EQ(row, screen.cursorRow());
    EXPECT_EQ(static_cast<int>(prompt.size()), screen.cursorCol()) << "no line break after the prompt";
    for (std::size_t col = 0; col < prompt.size(); ++col) {
      const bool keyName = (col >= 7 && col < 10) || col == 16;  // "ESC" and "Q"
      EXPECT_EQ(makeAttr(keyName ? kYellow : kBrightWhite, kBlack), screen.cell(row, static_cast<int>(col)).attr)
          << "column " << col + 1;
    }
  }
}

struct KeyCase {
  Key key;
  bool quits;
};

TEST_F(Walk, EscAndQQuitAnyOtherKeyGoesOnAtOnce) {
  const KeyCase cases[] = {
      {{scan::kEsc, 27}, true},  {{scan::kQ, 'q'}, true},    {{scan::kQ, 'Q'}, true},
      {{45, 'x'}, false},        {{scan::kEnter, 13}, false}, {{scan::kSpace, ' '}, false},
      {{scan::kUp, 0}, false},   {{59, 0}, false} /* F1 */,   {{scan::kQ, 17}, false} /* Ctrl+Q */,
  };
  for (const bool wait : {false, true}) {
    for (const KeyCase& c : cases) {
      QuarvoRun run(dir.path(), options());
      run.keys().press(c.key);
      const double start = run.clock().secondsSinceMidnight();
      EXPECT_EQ(0, run.run({wait ? "-ceqw" : "-ceq", "*"}));
      const std::string what = "scan " + std::to_string(c.key.scan) + " char " + std::to_string(c.key.ch);
      EXPECT_EQ(!c.quits, reachedSecondFile(run)) << what;
      EXPECT_EQ(1u, count(run.transcript(), "Press [ESC]")) << what;
      EXPECT_EQ(start, run.clock().secondsSinceMidnight()) << what << ": a key ends the wait at once";
      expectNoListingLeft();
      if (!c.quits) {
        // Going on starts the next file on a fresh screen under the title.
        EXPECT_EQ("Quarvo v3.b   iNES ROM-imagetool for Linux terminals", run.row(1)) << what;
        EXPECT_EQ("Filename: B.NES (40976 Bytes in size)", run.row(3)) << what;
      }
    }
  }
}

struct WindowCase {
  double start;   // seconds since midnight at the prompt
  double window;  // how long it waits for a key
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << "start " << c.start; }

class ContinueWindow : public Walk, public ::testing::WithParamInterface<WindowCase> {};

// The clock rounded to whole seconds (an exact half to the even one) must
// move on by 2: the window lasts from 1 to 2 seconds.
INSTANTIATE_TEST_SUITE_P(Clock, ContinueWindow,
                         ::testing::Values(WindowCase{36000.0, 1.5}, WindowCase{36000.25, 1.25},
                                           WindowCase{36000.5, 1.0}, WindowCase{36001.5, 2.0},
                                           WindowCase{36001.75, 1.75},
                                           // Passing midnight the window is just as long.
                                           WindowCase{86399.0, 1.5}, WindowCase{86399.5, 2.0},
                                           WindowCase{86399.75, 1.75}, WindowCase{86398.75, 1.75}));

TEST_P(ContinueWindow, EndsOnTheClockWithoutAKey) {
  QuarvoRun run(dir.path(), options());
  run.clock().set(GetParam().start);
  EXPECT_EQ(0, run.run({"-ceq", "*"}));
  EXPECT_TRUE(reachedSecondFile(run));
  EXPECT_DOUBLE_EQ(std::fmod(GetParam().start + GetParam().window, 86400.0), run.clock().secondsSinceMidnight());
}

TEST_P(ContinueWindow, TakesAQuitKeyUpToItsEnd) {
  QuarvoRun run(dir.path(), options());
  run.clock().set(GetParam().start);
  run.keys().pause(GetParam().window - 0.125);
  run.keys().type("q");
  run.run({"-ceq", "*"});
  EXPECT_FALSE(reachedSecondFile(run));
}

TEST_P(ContinueWindow, LeavesALaterKeyUnread) {
  QuarvoRun run(dir.path(), options());
  run.clock().set(GetParam().start);
  run.keys().pause(GetParam().window + 0.125);
  run.keys().type("q");
  run.run({"-ceq", "*"});
  EXPECT_TRUE(reachedSecondFile(run));
  EXPECT_EQ(2u, run.keys().pending()) << "what is left of the pause, and the key";
}

TEST_F(Walk, WaitSubcommandWaitsWithoutATimeLimit) {
  QuarvoRun run(dir.path(), options());
  run.clock().set(86000.0);
  run.keys().pause(3600);
  run.keys().type("q");
  EXPECT_EQ(0, run.run({"-ceqw", "*"}));
  EXPECT_FALSE(reachedSecondFile(run));
  EXPECT_DOUBLE_EQ(3200.0, run.clock().secondsSinceMidnight());
}

// Directories D1 (two images) and D2 (none): the prompt comes between the
// files and between the directories, never after the last one.
class DirectoryWalk : public Walk {
 protected:
  void SetUp() override {
    dir.write("D1/A.NES", makeImage({}));
    dir.write("D1/B.NES", makeImage({}));
    std::filesystem::create_directory(dir / "D2");
    listings.directories = {"D1", "D2"};
    listings.namesByDirectory["D1\\"] = {"A.NES", "B.NES"};
  }
};

TEST_F(DirectoryWalk, PromptsBetweenFilesAndBetweenDirectories) {
  QuarvoRun run(dir.path(), options());
  EXPECT_EQ(0, run.run({"-ceq", "D?\\*"}));
  EXPECT_EQ(2u, count(run.transcript(), "Press [ESC]"));
  EXPECT_EQ(2u, count(run.transcript(), "Quarvo v3.b") - 1) << "each prompt is followed by a fresh screen";
  EXPECT_EQ((std::vector<std::string>{"DIR D?/AD/ON/B/S>~QUARVOD.$$$", "DIR D1\\*.NES/ON/B>~QUARVOF.$$$",
                                      "DIR D2\\*.NES/ON/B>~QUARVOF.$$$"}),
            run.commands());
  expectNoListingLeft();
}

TEST_F(DirectoryWalk, QuittingDeletesBothListings) {
  QuarvoRun run(dir.path(), options());
  run.keys().type("\x1b");
  EXPECT_EQ(0, run.run({"-ceq", "D?\\*"}));
  EXPECT_EQ(1u, count(run.transcript(), "Filename:"));
  expectNoListingLeft();
}

TEST_F(DirectoryWalk, QuittingBetweenDirectoriesDeletesTheDirectoryListing) {
  QuarvoRun run(dir.path(), options());
  run.keys().type("xq");
  EXPECT_EQ(0, run.run({"-ceq", "D?\\*"}));
  EXPECT_EQ(2u, count(run.transcript(), "Filename:"));
  EXPECT_EQ(2u, run.commands().size()) << "D2 is never listed";
  expectNoListingLeft();
}

TEST_F(Walk, OneFailingFileFailsTheRunButNotTheWalk) {
  listings.namesByDirectory[""] = {"MISSING.NES", "A.NES"};
  QuarvoRun run(dir.path(), options());
  EXPECT_EQ(1, run.run({"-ceq", "*"}));
  EXPECT_NE(std::string::npos, run.transcript().find("MISSING.NES: File not found!"));
  EXPECT_EQ("Filename: A.NES (24592 Bytes in size)", run.row(3));
}

TEST_F(Walk, AFailingListingIsAnAbnormalEnd) {
  listings.failFileListings = true;
  QuarvoRun run(dir.path(), options());
  EXPECT_EQ(1, run.run({"-ceq", "*"}));
  EXPECT_EQ("Program aborted abnormally!", run.row(3));
  EXPECT_EQ(0u, count(run.transcript(), "Press [ESC]"));
}

}  // namespace
}  // namespace quarvo::testing
