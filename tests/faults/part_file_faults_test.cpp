// A failure at every step of a split, a join and an apply: the image and the
// part files are each either as they were or complete in their new form,
// nothing half-written stands under any of their names, nothing is left but
// the temporary file, and the file ends with the error outcome. A run after
// the failure finishes the job and leaves no working file behind.

#include <gtest/gtest.h>

#include <map>

#include "faults/fault_walk.h"
#include "support/byte_pieces.h"
#include "support/image_builder.h"

namespace quarvo::testing {
namespace {

// The pieces of an image of mapper 33 with vertical mirroring, a trainer, 2
// PRG pages, a CHR page and a footer.
const Bytes kTrainer = pattern(512, 1);
const Bytes kPrg = pattern(2 * 16384, 2);
const Bytes kChr = pattern(8192, 3);
const Bytes kFooter = pattern(200, 4);
const ImageBuilder kBuilt = ImageBuilder().mapper(0x21).flags6(0x01).trainer(kTrainer).prg(kPrg).chr(kChr).footer(kFooter);
const Bytes kHeader = kBuilt.header();
const Bytes kImage = kBuilt.build();
// What stood under a name before the run.
const Bytes kEarlier = pattern(999, 5);

// Strays: a file system that has gone away cannot clear its working files up.
void expectNoStrays(const TempDir& dir, std::vector<std::string> known, bool sticky) {
  known.push_back("~QUARVO.$$$");
  std::vector<std::string> strays = namesBesides(dir, known);
  if (sticky) std::erase_if(strays, isScratchName);
  EXPECT_EQ(std::vector<std::string>{}, strays);
}

// ---- Split ---------------------------------------------------------------

// Two parts are there already and are overwritten on "y".
Scenario splitScenario() {
  return Scenario{
      .setUp =
          [](const TempDir& dir) {
            dir.write("GAME.NES", kImage);
            dir.write("GAME.PRG", kEarlier);
            dir.write("GAME.FTR", kEarlier);
          },
      .arguments = {"-s", "GAME.NES"},
      .keys = "yyyyy",  // enough for every part, should all of them be there
  };
}

const std::map<std::string, Bytes> kParts = {
    {"GAME.HDR", kHeader}, {"GAME.TRN", kTrainer}, {"GAME.PRG", kPrg}, {"GAME.CHR", kChr}, {"GAME.FTR", kFooter}};

// Every part written whole, the image untouched, no working file.
void expectSplitFinished(const TempDir& dir) {
  EXPECT_EQ("unchanged", versionOf(dir, "GAME.NES", {{"unchanged", kImage}}));
  for (const auto& [name, bytes] : kParts) EXPECT_EQ("new", versionOf(dir, name, {{"new", bytes}})) << name;
  EXPECT_EQ(std::vector<std::string>{}, scratchNames(dir));
}

void expectSplitSound(const TempDir& dir, const FailedRun& failed, bool sticky) {
  SCOPED_TRACE(failed.description);
  if (!endedInError(failed)) return expectSplitFinished(dir);
  EXPECT_EQ("unchanged", versionOf(dir, "GAME.NES", {{"unchanged", kImage}}));
  for (const auto& [name, bytes] : kParts) {
    const bool wasThere = name == "GAME.PRG" || name == "GAME.FTR";
    const Version before = wasThere ? Version{"earlier", kEarlier} : Version{"missing", std::nullopt};
    const std::string part = versionOf(dir, name, {before, {"new", bytes}});
    EXPECT_TRUE(part == before.label || part == "new") << name << " is " << part;
  }
  expectNoStrays(dir, {"GAME.NES", "GAME.HDR", "GAME.TRN", "GAME.PRG", "GAME.CHR", "GAME.FTR"}, sticky);
}

void expectSplitRecovers(const TempDir& dir, const FailedRun& failed) {
  SCOPED_TRACE(failed.description);
  runWithFailure(splitScenario(), dir, 0, 0);
  expectSplitFinished(dir);
}

TEST(SplitFaults, EveryFailingStepLeavesEachPartOldOrWhole) {
  {
    TempDir dir;
    splitScenario().setUp(dir);
    const FailedRun run = runWithFailure(splitScenario(), dir, 0, 0);
    EXPECT_EQ(0, run.status) << run.transcript;
    expectSplitFinished(dir);
  }
  for (const bool sticky : {false, true}) {
    forEveryFailure(splitScenario(), [&](const TempDir& dir, const FailedRun& failed) {
      expectSplitSound(dir, failed, sticky);
      expectSplitRecovers(dir, failed);
    }, FsErrorClass::kOther, sticky);
  }
}

// ---- Join ----------------------------------------------------------------

struct JoinCase {
  const char* label;
  bool withHeaderPart;  // false: the join makes the header up
  const char* keys;     // overwrite the target; then, for a made-up header, do not edit it
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.label; }

const JoinCase kJoins[] = {
    {"from a header part", true, "y"},
    {"with a made-up header", false, "yn"},
};

// The made-up header: the signature, the page counts, the trainer bit.
const Bytes kMadeUpHeader = {'N', 'E', 'S', 0x1A, 2, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0};

Bytes joined(const JoinCase& c) { return concat({c.withHeaderPart ? kHeader : kMadeUpHeader, kTrainer, kPrg, kChr, kFooter}); }

std::map<std::string, Bytes> joinParts(const JoinCase& c) {
  std::map<std::string, Bytes> parts = kParts;
  if (!c.withHeaderPart) parts.erase("GAME.HDR");
  return parts;
}

Scenario joinScenario(const JoinCase& c) {
  return Scenario{
      .setUp =
          [c](const TempDir& dir) {
            dir.write("GAME.NES", kEarlier);
            for (const auto& [name, bytes] : joinParts(c)) dir.write(name, bytes);
          },
      .arguments = {"-j", "GAME.NES"},
      .keys = c.keys,
  };
}

// The joined image in the target's place, the parts untouched, no working file.
void expectJoinFinished(const JoinCase& c, const TempDir& dir) {
  EXPECT_EQ("new", versionOf(dir, "GAME.NES", {{"old", kEarlier}, {"new", joined(c)}}));
  for (const auto& [name, bytes] : joinParts(c)) {
    EXPECT_EQ("unchanged", versionOf(dir, name, {{"unchanged", bytes}})) << name;
  }
  EXPECT_EQ(std::vector<std::string>{}, scratchNames(dir));
}

class JoinFaults : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinFaults, AnUndisturbedJoinGivesTheNewImage) {
  const JoinCase& c = GetParam();
  TempDir dir;
  joinScenario(c).setUp(dir);
  const FailedRun run = runWithFailure(joinScenario(c), dir, 0, 0);
  EXPECT_EQ(0, run.status) << run.transcript;
  expectJoinFinished(c, dir);
}

TEST_P(JoinFaults, EveryFailingStepLeavesTheOldTargetOrTheWholeNewOne) {
  const JoinCase& c = GetParam();
  for (const bool sticky : {false, true}) {
    forEveryFailure(joinScenario(c), [&](const TempDir& dir, const FailedRun& failed) {
      SCOPED_TRACE(failed.description);
      if (!endedInError(failed)) return expectJoinFinished(c, dir);
      const std::string target = versionOf(dir, "GAME.NES", {{"old", kEarlier}, {"new", joined(c)}});
      EXPECT_TRUE(target == "old" || target == "new") << "the target is " << target;
      if (target == "old") {
        EXPECT_FALSE(contains(failed.transcript, "succesfully created!"));
      }
      std::vector<std::string> known = {"GAME.NES"};
      for (const auto& [name, bytes] : joinParts(c)) {
        EXPECT_EQ("unchanged", versionOf(dir, name, {{"unchanged", bytes}})) << name;
        known.push_back(name);
      }
      expectNoStrays(dir, known, sticky);

      runWithFailure(joinScenario(c), dir, 0, 0);
      expectJoinFinished(c, dir);
    }, FsErrorClass::kOther, sticky);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, JoinFaults, ::testing::ValuesIn(kJoins), [](const auto& info) { return caseName(info.param.label); });

// ---- Apply a trainer -----------------------------------------------------

// An image without a trainer gets room for one, then the .TRN bytes.
const Bytes kPlainImage = ImageBuilder().mapper(0x21).flags6(0x01).prg(kPrg).chr(kChr).footer(kFooter).build();
const Bytes kWithTrainerHeader = {'N', 'E', 'S', 0x1A, 2, 1, 0x15, 0x20, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kAppliedImage = concat({kWithTrainerHeader, kTrainer, kPrg, kChr, kFooter});

// The rebuilt layout whatever its trainer bytes hold: the state between the
// rebuild and the copy of the trainer into it.
bool rebuiltLayout(const Bytes& bytes) {
  if (bytes.size() != kAppliedImage.size()) return false;
  return std::equal(bytes.begin(), bytes.begin() + 16, kAppliedImage.begin()) &&
         std::equal(bytes.begin() + 528, bytes.end(), kAppliedImage.begin() + 528);
}

Scenario applyScenario() {
  return Scenario{
      .setUp =
          [](const TempDir& dir) {
            dir.write("GAME.NES", kPlainImage);
            dir.write("GAME.TRN", kTrainer);
          },
      .arguments = {"-jt", "GAME.NES"},
      .keys = "",
  };
}

// The trainer in the rebuilt image, the old image as its backup, no working file.
void expectApplyFinished(const TempDir& dir) {
  EXPECT_EQ("new", versionOf(dir, "GAME.NES", {{"old", kPlainImage}, {"new", kAppliedImage}}));
  EXPECT_EQ("old", versionOf(dir, "GAME.BAK", {{"old", kPlainImage}}));
  EXPECT_EQ("unchanged", versionOf(dir, "GAME.TRN", {{"unchanged", kTrainer}}));
  EXPECT_EQ(std::vector<std::string>{}, namesBesides(dir, {"GAME.NES", "GAME.BAK", "GAME.TRN"}));
}

TEST(ApplyFaults, EveryFailingStepLeavesTheOldImageUnderOneOfItsNames) {
  {
    TempDir dir;
    applyScenario().setUp(dir);
    const FailedRun run = runWithFailure(applyScenario(), dir, 0, 0);
    EXPECT_EQ(0, run.status) << run.transcript;
    expectApplyFinished(dir);
  }
  for (const bool sticky : {false, true}) {
    forEveryFailure(applyScenario(), [&](const TempDir& dir, const FailedRun& failed) {
      SCOPED_TRACE(failed.description);
      if (!endedInError(failed)) return expectApplyFinished(dir);
      const std::string image = versionOf(dir, "GAME.NES", {{"old", kPlainImage}, {"new", kAppliedImage}});
      const std::string backup = versionOf(dir, "GAME.BAK", {{"none", std::nullopt}, {"old", kPlainImage}});
      if (image == "old") {
        EXPECT_TRUE(backup == "none" || backup == "old") << "the backup is " << backup;
      } else {
        // Rebuilt: the old image lives on as the backup, complete.
        EXPECT_TRUE(image == "new" || (dir.exists("GAME.NES") && rebuiltLayout(dir.read("GAME.NES"))))
            << "the image is " << image;
        EXPECT_EQ("old", backup);
      }
      EXPECT_EQ("unchanged", versionOf(dir, "GAME.TRN", {{"unchanged", kTrainer}}));
      expectNoStrays(dir, {"GAME.NES", "GAME.BAK", "GAME.TRN"}, sticky);

      runWithFailure(applyScenario(), dir, 0, 0);
      expectApplyFinished(dir);
    }, FsErrorClass::kOther, sticky);
  }
}

}  // namespace
}  // namespace quarvo::testing
