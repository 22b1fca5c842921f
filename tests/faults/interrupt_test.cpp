// A signal that ends the program in the middle of a rebuild, a split, a
// join or an apply. The handler deletes what the interrupt table holds (and
// then the program ends); here the table is emptied the way the handler
// empties it, at one exact moment of a run, and the directory is looked at
// as the user would find it after that signal: no working file, and the image
// whole under its name or its backup name. Around the rename that puts a new
// image in place, the table must never delete the file that bears, or is
// about to bear, the image's name.

#include <gtest/gtest.h>

#include <optional>

#include "base/interrupt_cleanup.h"
#include "faults/fault_walk.h"
#include "support/byte_pieces.h"
#include "support/hooked_file_system.h"

namespace quarvo::testing {
namespace {

// A test of its own ends the run after the moment: the signal would have.
struct SignalEndsTheRun {};

const Bytes kOld = makeImage({.prgPages = 4, .chrPages = 2, .footer = pattern(200000, 1)});
const Bytes kNew(kOld.begin(), kOld.end() - 200000);
const Bytes kNoTrainer = makeImage({.prgPages = 4, .chrPages = 2});
const Bytes kTrainer = pattern(512, 2);
const Bytes kWithTrainer = [] {
  Bytes image = kNoTrainer;
  image[6] |= 0x04;
  image.insert(image.begin() + 16, kTrainer.begin(), kTrainer.end());
  return image;
}();
const Bytes kSmallOld = makeImage({.prgPages = 1, .chrPages = 1});

struct InterruptCase {
  const char* label;
  std::vector<std::string> arguments;
  std::string keys;
  std::vector<std::pair<std::string, Bytes>> files;
  std::string image;                 // the file the command replaces or makes
  std::vector<Version> imageVersions;  // what it may hold after any signal
  Bytes finished;                    // what it holds after an undisturbed run
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.label; }

const InterruptCase kCases[] = {
    {"a rebuild without the footer", {"-c:e", "GAME.NES"}, "y", {{"GAME.NES", kOld}}, "GAME.NES",
     {{"old", kOld}, {"new", kNew}}, kNew},
    {"a rebuild without a backup", {"-c:eb", "GAME.NES"}, "y", {{"GAME.NES", kOld}}, "GAME.NES",
     {{"old", kOld}, {"new", kNew}}, kNew},
    {"a split", {"-s", "GAME.NES"}, "", {{"GAME.NES", kOld}}, "GAME.FTR",
     {{"none", std::nullopt}, {"whole", slice(kOld, kNew.size(), 200000)}}, slice(kOld, kNew.size(), 200000)},
    {"a join over an image", {"-j", "GAME.NES"}, "y",
     {{"GAME.NES", kSmallOld},
      {"GAME.HDR", slice(kOld, 0, 16)},
      {"GAME.PRG", slice(kOld, 16, 4 * 16384)},
      {"GAME.CHR", slice(kOld, 16 + 4 * 16384, 2 * 8192)},
      {"GAME.FTR", slice(kOld, kNew.size(), 200000)}},
     "GAME.NES", {{"old", kSmallOld}, {"new", kOld}}, kOld},
    {"a join with a made-up header", {"-j", "GAME.NES"}, "n",
     {{"GAME.PRG", slice(kOld, 16, 4 * 16384)}, {"GAME.CHR", slice(kOld, 16 + 4 * 16384, 2 * 8192)}}, "GAME.NES",
     {{"none", std::nullopt}, {"new", concat({{'N', 'E', 'S', 0x1A, 4, 2}, Bytes(10, 0), slice(kNew, 16, kNew.size() - 16)})}},
     concat({{'N', 'E', 'S', 0x1A, 4, 2}, Bytes(10, 0), slice(kNew, 16, kNew.size() - 16)})},
    {"an apply that makes room for a trainer", {"-jt", "GAME.NES"}, "",
     {{"GAME.NES", kNoTrainer}, {"GAME.TRN", kTrainer}}, "GAME.NES",
     {{"old", kNoTrainer}, {"rebuilt", [] {
        Bytes image = kNoTrainer;
        image[6] |= 0x04;
        image.insert(image.begin() + 16, 512, 0);
        return image;
      }()}, {"applied", kWithTrainer}},
     kWithTrainer},
};

// The names a run may leave besides the working files: the files it began
// with, its image and the image's backup.
std::vector<std::string> expectedNames(const InterruptCase& c) {
  std::vector<std::string> names = {c.image, "GAME.BAK", "GAME.HDR", "GAME.TRN", "GAME.PRG", "GAME.CHR", "GAME.FTR"};
  for (const auto& [name, bytes] : c.files) names.push_back(name);
  return names;
}

// One run with the table emptied when `moment` first says so; afterwards the
// directory as it was right then, or nothing when the moment never came.
struct Interrupted {
  std::optional<std::string> snapshot;
  std::vector<std::string> scratch;  // working files present right then
  std::vector<std::string> strays;   // other names not expected
  std::string imageVersion;
  std::string backupVersion;
  int status = -1;
  std::string transcript;
};

Interrupted runInterrupted(const InterruptCase& c, const std::function<bool(const FsCall&)>& moment,
                           bool endTheRun) {
  TempDir dir;
  for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
  QuarvoRun run(dir.path());
  Interrupted seen;
  bool done = false;
  HookedFileSystem hooked(run.hostFileSystem(), [&](const FsCall& call) {
    if (done || !moment(call)) return;
    done = true;
    removeInterruptFiles();
    seen.snapshot = snapshot(dir);
    seen.scratch = scratchNames(dir);
    seen.strays = namesBesides(dir, expectedNames(c));
    std::erase_if(seen.strays, isScratchName);
    seen.imageVersion = versionOf(dir, c.image, c.imageVersions);
    seen.backupVersion = versionOf(dir, "GAME.BAK", {{"none", std::nullopt}, {"old", c.files.front().second}});
    if (endTheRun) throw FsError(FsErrorClass::kOther, "ended by a signal");
  });
  run.useFileSystem(hooked);
  run.keys().type(c.keys);
  seen.status = run.run(c.arguments);
  seen.transcript = run.transcript();
  if (!endTheRun) seen.imageVersion = versionOf(dir, c.image, {{"finished", c.finished}});
  return seen;
}

// The writes into working files of an undisturbed run, counted.
int workingFileWrites(const InterruptCase& c) {
  int writes = 0;
  runInterrupted(c, [&](const FsCall& call) {
    if (call.when == FsCall::When::kAfter && call.operation == "write" && isScratchName(lastComponent(call.path))) {
      ++writes;
    }
    return false;
  }, true);
  return writes;
}

class Interrupt : public ::testing::TestWithParam<InterruptCase> {};

// After every write into a working file (the made-up header, the copy, the
// rebuilt image, a part), a signal leaves none of them and the image whole.
TEST_P(Interrupt, DuringTheWritingLeavesNoWorkingFile) {
  const InterruptCase& c = GetParam();
  const int writes = workingFileWrites(c);
  ASSERT_GT(writes, 1) << "the run writes no working file";
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("after write " + std::to_string(n) + " of " + std::to_string(writes));
    int seenWrites = 0;
    const Interrupted seen = runInterrupted(c, [&](const FsCall& call) {
      return call.when == FsCall::When::kAfter && call.operation == "write" &&
             isScratchName(lastComponent(call.path)) && ++seenWrites == n;
    }, true);
    ASSERT_TRUE(seen.snapshot) << seen.transcript;
    EXPECT_EQ(std::vector<std::string>{}, seen.scratch) << *seen.snapshot;
    EXPECT_EQ(std::vector<std::string>{}, seen.strays) << *seen.snapshot;
    const std::string& image = seen.imageVersion;
    EXPECT_TRUE(image == c.imageVersions[0].label || (c.imageVersions.size() > 1 && image == c.imageVersions[1].label))
        << c.image << " is " << image << "\n" << *seen.snapshot;
    EXPECT_TRUE(seen.backupVersion == "none" || seen.backupVersion == "old") << seen.backupVersion;
  }
}

// At the rename that gives a working file the image's name, just before and
// just after it: the table no longer holds the file, so the rename goes
// through and the run ends with the finished image.
TEST_P(Interrupt, AtTheRenameNeverDeletesTheNewFile) {
  const InterruptCase& c = GetParam();
  for (const FsCall::When when : {FsCall::When::kBefore, FsCall::When::kAfter}) {
    SCOPED_TRACE(when == FsCall::When::kBefore ? "just before the rename" : "just after the rename");
    const Interrupted seen = runInterrupted(c, [&](const FsCall& call) {
      return call.when == when && call.operation == "rename" && isScratchName(lastComponent(call.path)) &&
             lastComponent(call.to) == c.image;
    }, false);
    ASSERT_TRUE(seen.snapshot) << "no working file is renamed\n" << seen.transcript;
    EXPECT_EQ(0, seen.status) << seen.transcript;
    EXPECT_EQ("finished", seen.imageVersion) << seen.transcript;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, Interrupt, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return caseName(info.param.label); });

// The backup's second name is one more name of the old image: a signal right
// after it is made deletes it, and the image keeps its name and bytes.
TEST(Interrupt, AfterTheBackupLinkLeavesTheImageAndNoLink) {
  const InterruptCase& c = kCases[0];
  const Interrupted seen = runInterrupted(c, [](const FsCall& call) {
    return call.when == FsCall::When::kAfter && call.operation == "link";
  }, true);
  ASSERT_TRUE(seen.snapshot);
  EXPECT_EQ(std::vector<std::string>{}, seen.scratch) << *seen.snapshot;
  EXPECT_EQ("old", seen.imageVersion);
}

}  // namespace
}  // namespace quarvo::testing
