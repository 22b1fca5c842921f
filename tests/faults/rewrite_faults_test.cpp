// A failure at every step of an image rebuild: whatever fails, the image's
// name holds the old or the new image byte for byte, a backup holds the old
// one, no half-written file takes anyone's place, nothing but the temporary
// file is left behind, and the file ends with the error outcome. A run after
// the failure then finishes the job and leaves no temporary file.

#include <gtest/gtest.h>

#include "faults/fault_walk.h"
#include "support/byte_pieces.h"
#include "support/image_builder.h"

namespace quarvo::testing {
namespace {

constexpr char kTemporary[] = "~QUARVO.$$$";

const Bytes kPrgPage = pattern(16384, 1);
const Bytes kChrPage = pattern(8192, 2);
const Bytes kFooter = pattern(300, 3);
const Bytes kEarlierBackup = pattern(1000, 4);

// Mapper 18, vertical mirroring; the PRG pages as given, then the CHR page.
ImageBuilder imageWith(const Bytes& prg) { return ImageBuilder().mapper(0x12).flags6(0x01).prg(prg).chr(kChrPage); }

// An image whose two PRG pages are the same, and what the duplicate cut makes
// of it: one PRG page, the CHR page and the footer moved up behind it.
const Bytes kDuplicated = imageWith(concat({kPrgPage, kPrgPage})).footer(kFooter).build();
const Bytes kCut = imageWith(kPrgPage).footer(kFooter).build();
// An image with a footer, and the same without it.
const Bytes kWithFooter = imageWith(kPrgPage).footer(kFooter).build();
const Bytes kTruncated = imageWith(kPrgPage).build();

struct RebuildCase {
  const char* label;
  const char* command;
  const char* keys;
  bool hardLinks;
  bool earlierFiles;  // a backup and a temporary file from an earlier run lie there
  const Bytes* oldImage;
  const Bytes* newImage;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.label; }

const RebuildCase kRebuilds[] = {
    {"duplicates cut with a backup", "-d:a", "", true, false, &kDuplicated, &kCut},
    {"duplicates cut without hard links", "-d:a", "", false, false, &kDuplicated, &kCut},
    {"duplicates cut over an earlier backup and temporary file", "-d:a", "", true, true, &kDuplicated, &kCut},
    {"the same without hard links", "-d:a", "", false, true, &kDuplicated, &kCut},
    {"duplicates cut without a backup", "-d:ab", "", true, false, &kDuplicated, &kCut},
    {"duplicates cut without a backup, earlier files there", "-d:ab", "", true, true, &kDuplicated, &kCut},
    {"footer truncated with a backup", "-c:e", "y", true, false, &kWithFooter, &kTruncated},
    {"footer truncated without hard links", "-c:e", "y", false, true, &kWithFooter, &kTruncated},
    {"footer truncated over an earlier backup", "-c:e", "y", true, true, &kWithFooter, &kTruncated},
    {"footer truncated without a backup", "-c:eb", "y", true, false, &kWithFooter, &kTruncated},
};

Scenario scenarioFor(const RebuildCase& c) {
  return Scenario{
      .setUp =
          [c](const TempDir& dir) {
            dir.write("GAME.NES", *c.oldImage);
            if (c.earlierFiles) {
              dir.write("GAME.BAK", kEarlierBackup);
              dir.write(kTemporary, pattern(77, 5));
            }
          },
      .arguments = {c.command, "GAME.NES"},
      .keys = c.keys,
      .hardLinks = c.hardLinks,
  };
}

bool makesBackup(const RebuildCase& c) { return std::string(c.command).find('b') == std::string::npos; }

// What an undisturbed run leaves: the new image, the old one as its backup
// (or the backup as it was, with B), and no working file.
void expectFinished(const RebuildCase& c, const TempDir& dir) {
  EXPECT_EQ("new", versionOf(dir, "GAME.NES", {{"old", *c.oldImage}, {"new", *c.newImage}}));
  if (makesBackup(c)) {
    EXPECT_EQ("old", versionOf(dir, "GAME.BAK", {{"old", *c.oldImage}}));
  } else if (c.earlierFiles) {
    EXPECT_EQ("earlier", versionOf(dir, "GAME.BAK", {{"earlier", kEarlierBackup}}));
  }
  EXPECT_EQ(std::vector<std::string>{}, namesBesides(dir, {"GAME.NES", "GAME.BAK"}));
}

// What the directory holds after a run that failed somewhere. Only without
// hard links, where the old file is moved to the backup name before the new
// one takes its place, and only when the file system then refuses to move it
// back too, may the image be found under its backup name alone.
void expectSoundAfterFailure(const RebuildCase& c, const TempDir& dir, const FailedRun& failed, bool sticky) {
  SCOPED_TRACE(failed.description);
  if (!endedInError(failed)) return expectFinished(c, dir);

  const std::vector<Version> images = {{"old", *c.oldImage}, {"new", *c.newImage}};
  const std::string image = versionOf(dir, "GAME.NES", images);
  const Version before = c.earlierFiles ? Version{"earlier", kEarlierBackup} : Version{"none", std::nullopt};
  const std::string backup = versionOf(dir, "GAME.BAK", {before, {"old", *c.oldImage}});
  if (image == "missing" && !c.hardLinks && sticky) {
    EXPECT_EQ("old", backup);
  } else if (!makesBackup(c)) {
    EXPECT_TRUE(image == "old" || image == "new") << "the image is " << image;
    EXPECT_EQ(before.label, backup);
  } else if (image == "new") {
    EXPECT_EQ("old", backup);
  } else {
    EXPECT_EQ("old", image);
    // Without hard links the old file went to the backup name and back, and
    // the earlier backup, replaced on the way, is gone.
    const bool movedAndBack = !c.hardLinks && backup == "missing";
    EXPECT_TRUE(backup == before.label || backup == "old" || movedAndBack) << "the backup is " << backup;
  }
  // A file system that has gone away cannot clear the working files up either.
  std::vector<std::string> strays = namesBesides(dir, {"GAME.NES", "GAME.BAK", kTemporary});
  if (sticky) std::erase_if(strays, isScratchName);
  EXPECT_EQ(std::vector<std::string>{}, strays);
}

// A run after the failure, with nothing failing, ends where an undisturbed
// run would have.
void expectRecovery(const RebuildCase& c, const TempDir& dir, const FailedRun& failed) {
  SCOPED_TRACE(failed.description);
  if (!dir.exists("GAME.NES")) return;  // the user has to take it back from the backup
  runWithFailure(scenarioFor(c), dir, 0, 0);
  expectFinished(c, dir);
}

class RebuildFaults : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildFaults, AnUndisturbedRunGivesTheNewImage) {
  const RebuildCase& c = GetParam();
  TempDir dir;
  scenarioFor(c).setUp(dir);
  const FailedRun run = runWithFailure(scenarioFor(c), dir, 0, 0);
  EXPECT_EQ(0, run.status) << run.transcript;
  expectFinished(c, dir);
}

TEST_P(RebuildFaults, EveryFailingStepLeavesTheImageWhole) {
  const RebuildCase& c = GetParam();
  for (const FsErrorClass errorClass : {FsErrorClass::kOther, FsErrorClass::kAccess}) {
    forEveryFailure(scenarioFor(c), [&](const TempDir& dir, const FailedRun& failed) {
      expectSoundAfterFailure(c, dir, failed, false);
      expectRecovery(c, dir, failed);
    }, errorClass);
  }
}

// A disk that stops answering: every operation after the first failing one
// fails too, the clean-up included.
TEST_P(RebuildFaults, AFileSystemThatGoesAwayLeavesTheImageWhole) {
  const RebuildCase& c = GetParam();
  forEveryFailure(scenarioFor(c), [&](const TempDir& dir, const FailedRun& failed) {
    expectSoundAfterFailure(c, dir, failed, true);
    expectRecovery(c, dir, failed);
  }, FsErrorClass::kOther, /*sticky=*/true);
}

INSTANTIATE_TEST_SUITE_P(Faults, RebuildFaults, ::testing::ValuesIn(kRebuilds), [](const auto& info) { return caseName(info.param.label); });

}  // namespace
}  // namespace quarvo::testing
