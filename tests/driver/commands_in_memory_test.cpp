// Whole runs of the program on a file system in memory: no disk is touched,
// and the file system's log shows each step of a rebuild: the new image
// written to the working file, the old one kept as the backup, the working
// file renamed over the image.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/byte_pieces.h"
#include "support/failing_file_system.h"
#include "support/image_builder.h"
#include "support/memory_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

const Bytes kFooter = {'D', 'u', 'm', 'p', 'e', 'd'};

// The position of `line` in `log`, failing the test when it is not there.
std::size_t positionOf(const std::vector<std::string>& log, const std::string& line) {
  const auto at = std::find(log.begin(), log.end(), line);
  EXPECT_NE(log.end(), at) << "no \"" << line << "\" in the log";
  return static_cast<std::size_t>(at - log.begin());
}

// The same for its last time in `log`.
std::size_t lastPositionOf(const std::vector<std::string>& log, const std::string& line) {
  const auto at = std::find(log.rbegin(), log.rend(), line);
  EXPECT_NE(log.rend(), at) << "no \"" << line << "\" in the log";
  return log.size() - 1 - static_cast<std::size_t>(at - log.rbegin());
}

TEST(CommandsInMemory, CheckCutsTheFooterThroughAWorkingFileAndKeepsTheOldImageAsTheBackup) {
  MemoryFileSystem disk;
  const Bytes original = ImageBuilder().pages(2, 1).mapper(1).footer(kFooter).build();
  disk.write("GAME.NES", original);
  QuarvoRun run(disk);
  run.keys().type("y");
  EXPECT_EQ(0, run.run({"-c:e", "game"}));

  EXPECT_TRUE(contains(run.transcript(), "Truncate the file? (y/n) y\n")) << run.transcript();
  EXPECT_EQ(0u, run.keys().pending());
  EXPECT_EQ(ImageBuilder().pages(2, 1).mapper(1).build(), disk.read("GAME.NES"));
  EXPECT_EQ(original, disk.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), disk.names());
  // The backup is a second name of the old file, made before the new one
  // takes the image's name: the name never stands empty.
  const std::vector<std::string> changes = {
      "create ~QUARVO.$$$",
      "link GAME.NES ~QUARVOB.$$$",
      "rename ~QUARVOB.$$$ GAME.BAK",
      "rename ~QUARVO.$$$ GAME.NES",
  };
  EXPECT_EQ(changes, disk.changes());
  // The working file is on the disk before it is renamed, and the rename is then made durable.
  const std::vector<std::string>& log = disk.log();
  EXPECT_LT(positionOf(log, "sync ~QUARVO.$$$"), positionOf(log, "close ~QUARVO.$$$"));
  EXPECT_LT(positionOf(log, "close ~QUARVO.$$$"), positionOf(log, "rename ~QUARVO.$$$ GAME.NES"));
  EXPECT_LT(positionOf(log, "rename ~QUARVO.$$$ GAME.NES"), positionOf(log, "sync directory of GAME.NES"));
}

TEST(CommandsInMemory, WithoutHardLinksTheOldImageIsMovedToTheBackupName) {
  MemoryFileSystem disk(MemoryFileSystem::Options{.hardLinks = false});
  const Bytes original = ImageBuilder().footer(kFooter).build();
  disk.write("GAME.NES", original);
  QuarvoRun run(disk);
  run.keys().type("y");
  EXPECT_EQ(0, run.run({"-c:e", "GAME.NES"}));
  EXPECT_EQ(ImageBuilder().build(), disk.read("GAME.NES"));
  EXPECT_EQ(original, disk.read("GAME.BAK"));
  const std::vector<std::string> changes = {
      "create ~QUARVO.$$$",
      "link GAME.NES ~QUARVOB.$$$",  // asked for, and refused
      "rename GAME.NES GAME.BAK",
      "rename ~QUARVO.$$$ GAME.NES",
  };
  EXPECT_EQ(changes, disk.changes());
}

TEST(CommandsInMemory, WithSubcommandBNoBackupIsMade) {
  MemoryFileSystem disk;
  disk.write("GAME.NES", ImageBuilder().footer(kFooter).build());
  QuarvoRun run(disk);
  run.keys().type("y");
  EXPECT_EQ(0, run.run({"-c:eb", "GAME"}));
  EXPECT_EQ(ImageBuilder().build(), disk.read("GAME.NES"));
  EXPECT_EQ((std::vector<std::string>{"create ~QUARVO.$$$", "rename ~QUARVO.$$$ GAME.NES"}), disk.changes());
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, disk.names());
}

TEST(CommandsInMemory, DuplicateCutKeepsOnePageOfEachAreaAndTheFooter) {
  MemoryFileSystem disk;
  const Bytes original = ImageBuilder().trainer().spellPages("XY XY", "AB AB AB AB").footer(kFooter).build();
  disk.write("GAME.NES", original);
  QuarvoRun run(disk);
  EXPECT_EQ(0, run.run({"-d:a", "GAME"}));
  EXPECT_TRUE(contains(run.transcript(), "GAME.NES succesfully truncated!\n")) << run.transcript();
  EXPECT_EQ(ImageBuilder().trainer().spellPages("XY", "AB").footer(kFooter).build(), disk.read("GAME.NES"));
  EXPECT_EQ(original, disk.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"create ~QUARVO.$$$", "link GAME.NES ~QUARVOB.$$$",
                                      "rename ~QUARVOB.$$$ GAME.BAK", "rename ~QUARVO.$$$ GAME.NES"}),
            disk.changes());
}

TEST(CommandsInMemory, AnImageCutShortIsCheckedWithoutARebuild) {
  MemoryFileSystem disk;
  const Bytes cut = ImageBuilder().pages(2, 1).cutShort(100).build();
  disk.write("GAME.NES", cut);
  QuarvoRun run(disk);
  EXPECT_EQ(0, run.run({"-c:eq", "GAME"}));
  EXPECT_TRUE(contains(run.transcript(), "Filename: GAME.NES (40876 Bytes in size)\n")) << run.transcript();
  EXPECT_EQ(cut, disk.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{}, disk.changes());
}

TEST(CommandsInMemory, AFailingRenameOfTheWorkingFileLeavesTheImageAndRemovesTheWorkingFile) {
  MemoryFileSystem disk;
  const Bytes original = ImageBuilder().footer(kFooter).build();
  disk.write("GAME.NES", original);
  disk.failOn("rename ~QUARVO.$$$ GAME.NES");
  QuarvoRun run(disk);
  run.keys().type("y");
  EXPECT_EQ(1, run.run({"-c:e", "GAME"}));
  EXPECT_TRUE(contains(run.transcript(), "Program aborted abnormally!\n")) << run.transcript();
  EXPECT_EQ(original, disk.read("GAME.NES"));
  EXPECT_EQ(original, disk.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), disk.names());
  EXPECT_EQ(std::vector<std::string>{"rename ~QUARVO.$$$ GAME.NES"}, disk.failures());
  EXPECT_EQ("remove ~QUARVO.$$$", disk.changes().back());
}

TEST(CommandsInMemory, AWildcardWalkListsThroughTheInterpreterAndLeavesNoListingBehind) {
  MemoryFileSystem disk;
  const ImageBuilder doubled = ImageBuilder().spellPages("XY XY", "AB");
  disk.write("b.nes", doubled.build());
  disk.write("A.NES", doubled.build());
  disk.write("README.TXT", {'h', 'i'});
  QuarvoRun run(disk);
  EXPECT_EQ(0, run.run({"-d:a", "*.nes"}));
  EXPECT_EQ(std::vector<std::string>{"DIR *.NES/ON/B>~QUARVOF.$$$"}, run.commands());
  const Bytes single = ImageBuilder().spellPages("XY", "AB").build();
  EXPECT_EQ(single, disk.read("A.NES"));
  EXPECT_EQ(single, disk.read("b.nes"));
  EXPECT_EQ((std::vector<std::string>{"A.BAK", "A.NES", "B.BAK", "README.TXT", "b.nes"}), disk.names());
  EXPECT_TRUE(disk.removedOnInterrupt().empty());
  // The listing is made, read and removed; the files come one after the other, in name order.
  const std::vector<std::string>& log = disk.log();
  EXPECT_LT(positionOf(log, "create ~QUARVOF.$$$"), positionOf(log, "list"));
  EXPECT_LT(positionOf(log, "list"), positionOf(log, "open for reading ~QUARVOF.$$$"));
  EXPECT_LT(positionOf(log, "open for reading ~QUARVOF.$$$"), lastPositionOf(log, "remove ~QUARVOF.$$$"));
  EXPECT_LT(positionOf(log, "rename ~QUARVO.$$$ A.NES"), positionOf(log, "rename ~QUARVO.$$$ b.nes"));
}

// A failure at each step of the rebuild in turn, all in memory: the image's
// name holds the old image or the new one, and a new one has the old as its
// backup.
TEST(CommandsInMemory, EveryFailingStepOfARebuildLeavesTheImageWhole) {
  const Bytes original = ImageBuilder().pages(2, 1).footer(kFooter).build();
  const Bytes rebuilt = ImageBuilder().pages(2, 1).build();
  const auto runFailing = [&](MemoryFileSystem& disk, std::uint64_t failAt) {
    disk.write("GAME.NES", original);
    QuarvoRun run(disk);
    FailingFileSystem failing(disk);
    failing.failAt(failAt);
    run.useFileSystem(failing);
    run.keys().type("y");
    const int status = run.run({"-c:e", "GAME"});
    return std::make_pair(status, failing.operations());
  };
  MemoryFileSystem undisturbed;
  const std::uint64_t total = runFailing(undisturbed, 0).second;
  ASSERT_GT(total, 10u);
  for (std::uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(total));
    MemoryFileSystem disk;
    runFailing(disk, n);
    ASSERT_TRUE(disk.exists("GAME.NES"));
    const Bytes image = disk.read("GAME.NES");
    EXPECT_TRUE(image == original || image == rebuilt) << image.size() << " other bytes";
    if (image == rebuilt) {
      EXPECT_EQ(original, disk.read("GAME.BAK"));
    }
    for (const std::string& name : disk.names()) {
      EXPECT_TRUE(name == "GAME.NES" || name == "GAME.BAK" || name == "~QUARVO.$$$") << "a stray " << name;
    }
  }
}

}  // namespace
}  // namespace quarvo::testing
