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
  EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", run.row(3));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", run.row(5));
  EXPECT_EQ("1   Nintendo MMC1         many games", run.row(14));
}

TEST(ProgramSmoke, NonAsciiNameOnTheCommandLineFindsItsFile) {
  TempDir dir;
  dir.write("été.nes", makeImage({.prgPages = 1, .chrPages = 0}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:eq", "été.nes"}));
  EXPECT_EQ("Filename: éTé.NES (16400 Bytes in size)", run.row(3));
}

}  // namespace
}  // namespace quarvo::testing
