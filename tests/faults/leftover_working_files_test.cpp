// A run cut short (killed, the power gone) leaves its working file behind.
// The next run in that directory must clear it away, not step round it: files
// stepped round pile up, each as large as an image, until no name is left.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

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

// Something that is no leftover file stands at a working name: the command
// may refuse to go on, but the image, its parts and that thing stay whole.
struct StrangeWorkingName {
  const char* label;
  std::function<void(const TempDir&, const std::string& name)> make;
};

void PrintTo(const StrangeWorkingName& s, std::ostream* os) { *os << s.label; }

const StrangeWorkingName kStrangeNames[] = {
    {"a directory", [](const TempDir& dir, const std::string& name) { dir.write(name + "/KEEP.ME", kLeftover); }},
    {"a FIFO", [](const TempDir& dir, const std::string& name) { ::mkfifo((dir / name).c_str(), 0644); }},
    {"a link to the image",
     [](const TempDir& dir, const std::string& name) { std::filesystem::create_symlink("GAME.NES", dir / name); }},
    {"a link to nothing",
     [](const TempDir& dir, const std::string& name) { std::filesystem::create_symlink("NOWHERE", dir / name); }},
};

struct WorkingNameUser {
  std::vector<std::string> arguments;
  const char* keys;
  std::string workingName;
  std::vector<std::pair<std::string, Bytes>> files;
  Bytes finished;  // GAME.NES when the command has done its work
};

class StrangeWorkingNames : public ::testing::TestWithParam<StrangeWorkingName> {};

TEST_P(StrangeWorkingNames, LeaveTheImageAndThemselvesWhole) {
  const Bytes truncated(kImage.begin(), kImage.end() - 40);
  const WorkingNameUser users[] = {
      {{"-c:e", "GAME.NES"}, "y", "~QUARVO.$$$", {{"GAME.NES", kImage}}, truncated},
      {{"-j", "GAME.NES"}, "y", "~QUARV00.$$$",
       {{"GAME.NES", kLeftover}, {"GAME.HDR", kHeader}, {"GAME.PRG", kPrg}, {"GAME.CHR", kChr}, {"GAME.FTR", kFooter}},
       kImage},
      {{"-s", "GAME.NES"}, "", "~QUARV00.$$$", {{"GAME.NES", kImage}}, kImage},
  };
  for (const WorkingNameUser& user : users) {
    SCOPED_TRACE(user.arguments[0] + " with " + user.workingName);
    TempDir dir;
    for (const auto& [name, bytes] : user.files) dir.write(name, bytes);
    const Bytes before = dir.read("GAME.NES");
    GetParam().make(dir, user.workingName);
    QuarvoRun run(dir.path());
    run.keys().type(user.keys);
    alarm(20);  // a FIFO that blocks the program ends the test instead of hanging it
    const int status = run.run(user.arguments);
    alarm(0);
    const std::string image = versionOf(dir, "GAME.NES", {{"old", before}, {"finished", user.finished}});
    EXPECT_TRUE(image == "old" || image == "finished") << "the image is " << image << "\n" << run.transcript();
    if (user.finished != before) {
      EXPECT_EQ(status == 0, image == "finished") << run.transcript();
    }
    for (const auto& [name, bytes] : user.files) {
      if (name != "GAME.NES") {
        EXPECT_EQ(bytes, dir.read(name)) << name;
      }
    }
    if (std::string(GetParam().label) == "a directory") {
      EXPECT_EQ(kLeftover, dir.read(user.workingName + "/KEEP.ME"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, StrangeWorkingNames, ::testing::ValuesIn(kStrangeNames),
                         [](const auto& info) { return caseName(info.param.label); });

}  // namespace
}  // namespace quarvo::testing
