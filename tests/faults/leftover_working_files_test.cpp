// A run cut short (killed, the power gone) leaves its working file behind.
// The next run in that directory must clear it away, not step round it: files
// stepped round pile up, each as large as an image, until no name is left.

#include <gtest/gtest.h>

#include "faults/fault_walk.h"

namespace quarvo::testing {
namespace {

const Bytes kImage = makeImage({.prgPages = 2, .chrPages = 1, .footer = Bytes(40, 0xF7)});
const Bytes kHeader(kImage.begin(), kImage.begin() + 16);
const Bytes kPrg(kImage.begin() + 16, kImage.begin() + 16 + 32768);
const Bytes kChr(kImage.begin() + 16 + 32768, kImage.end() - 40);
const Bytes kFooter(kImage.end() - 40, kImage.end());
// Half a copy, as a killed run leaves it.
const Bytes kLeftover(kImage.begin(), kImage.begin() + 20000);

struct LeftoverCase {
  const char* label;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, Bytes>> files;     // before the run, the leftovers aside
  std::vector<std::pair<std::string, Bytes>> expected;  // after it
  std::vector<std::string> leftovers;                   // working files the command uses
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.label; }

const LeftoverCase kCases[] = {
    {"a join",
     {"-j", "GAME.NES"},
     {{"GAME.HDR", kHeader}, {"GAME.PRG", kPrg}, {"GAME.CHR", kChr}, {"GAME.FTR", kFooter}},
     {{"GAME.NES", kImage}},
     {"~QUARV00.$$$", "~QUARVO.$$$"}},
    {"a split",
     {"-s", "GAME.NES"},
     {{"GAME.NES", kImage}},
     {{"GAME.HDR", kHeader}, {"GAME.PRG", kPrg}, {"GAME.CHR", kChr}, {"GAME.FTR", kFooter}},
     {"~QUARV00.$$$"}},
};

class LeftoverWorkingFiles : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverWorkingFiles, AreClearedAwayByTheNextRun) {
  const LeftoverCase& c = GetParam();
  for (const std::string& leftover : c.leftovers) {
    SCOPED_TRACE(leftover);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    dir.write(leftover, kLeftover);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run(c.arguments)) << run.transcript();
    for (const auto& [name, bytes] : c.expected) EXPECT_EQ(bytes, dir.read(name)) << name;
    EXPECT_EQ(std::vector<std::string>{}, scratchNames(dir));
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, LeftoverWorkingFiles, ::testing::ValuesIn(kCases), [](const auto& info) { return caseName(info.param.label); });

// A target that bears the working file's own name is never taken for a
// leftover: it keeps its bytes unless a complete new image replaces it.
TEST(LeftoverWorkingFiles, ATargetOfTheWorkingFilesNameIsNotThrownAway) {
  TempDir dir;
  const Bytes earlier(5000, 0x5A);
  dir.write("~QUARV00.$$$", earlier);
  dir.write("~QUARV00.PRG", kPrg);
  QuarvoRun run(dir.path());
  run.keys().type("yn");
  run.run({"-j", "~QUARV00.$$$"});
  const std::string target = versionOf(dir, "~QUARV00.$$$", {{"earlier", earlier}});
  const bool joined = dir.exists("~QUARV00.$$$") && dir.read("~QUARV00.$$$").size() == 16 + kPrg.size();
  EXPECT_TRUE(target == "earlier" || joined) << "the target is " << target << "\n" << run.transcript();
  EXPECT_EQ(kPrg, dir.read("~QUARV00.PRG"));
}

}  // namespace
}  // namespace quarvo::testing
