/*
 * Runs the program from its command line in a temporary directory and checks the exit status
 * together with single rows of the final screen. Tests that need an image write it before the run
 * starts. Rows count from 1, so row 1 is the title.
 */
#include <gtest/gtest.h>

#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

TEST(ProgramSmoke, EmptyCommandLineShowsTitleAndUsage) {
  TempDir dir;
  QuarvoRun run(dir.path());
  EXPECT_EQ(2, run.run({}));
  EXPECT_EQ("Quarvo v3.b   iNES ROM-imagetool for Linux terminals", run.row(1));
  EXPECT_EQ("Subcommands:", run.row(3));
}

TEST(ProgramSmoke, DefaultCommandShowsTheHeader) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"game"}));
  // 40976 is the 16-byte header plus 2 x 16384 bytes of ROM plus 1 x 8192 bytes of VROM.
  EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", run.row(3));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", run.row(5));
  EXPECT_EQ("1   Nintendo MMC1         many games", run.row(14));
}

TEST(ProgramSmoke, NonAsciiNameOnTheCommandLineFindsItsFile) {
  TempDir dir;
  dir.write("été.nes", makeImage({.prgPages = 1, .chrPages = 0}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:eq", "été.nes"}));
  // Only the ASCII letters are shown in upper case; both é stay as given.
  EXPECT_EQ("Filename: éTé.NES (16400 Bytes in size)", run.row(3));
}

// A name ending in a dot has no extension: "rom." finds a file named "rom"
// when there is no file named "rom." itself.
TEST(ProgramSmoke, ANameEndingInADotFindsTheNameWithoutExtension) {
  TempDir dir;
  dir.write("rom", makeImage({.prgPages = 1, .chrPages = 0}));
  dir.write("both", makeImage({.prgPages = 1, .chrPages = 0}));
  // Two pages here against one in "both": the size on the screen (32784 or 16400) tells which file
  // was opened.
  dir.write("both.", makeImage({.prgPages = 2, .chrPages = 0}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:eq", "rom."}));
  EXPECT_EQ("Filename: ROM. (16400 Bytes in size)", run.row(3));
  QuarvoRun exact(dir.path());
  EXPECT_EQ(0, exact.run({"-c:eq", "both."}));
  EXPECT_EQ("Filename: BOTH. (32784 Bytes in size)", exact.row(3));
  QuarvoRun missing(dir.path());
  EXPECT_EQ(1, missing.run({"-c:eq", "none."}));
  EXPECT_EQ("NONE.: File not found!", missing.row(3));
}

}  // namespace
}  // namespace quarvo::testing
