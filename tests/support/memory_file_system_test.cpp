// The file system in memory: what only it has (one tree for every drive, its
// log and its failures on request). What it does as the host's file system
// does is tested on both in tests/host/file_system_contract_test.cpp.

#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "support/failing_file_system.h"
#include "support/file_text.h"

namespace quarvo::testing {
namespace {

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The number of the FsError's class, 0 for none.
int failureOf(const std::function<void()>& operation) {
  try {
    // Only FsError is turned into a number; another exception type passes through and fails the
    // test that called this.
    operation();
  } catch (const FsError& error) {
    return error.number();
  }
  return 0;
}

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  MemoryFileSystem memory;
  FileSystem& fs = memory;  // the interface, as the program uses it
};

// Every drive is the one tree, and the root is its own parent (what both
// file systems find alike: file_system_contract_test.cpp).
TEST_F(MemoryFileSystemTest, NamesFromTheRootOnEveryDriveAndAboveIt) {
  // Written in mixed case and asked for in upper case, so the look-ups below depend on names being
  // matched without regard to case.
  memory.writeText("Game.Nes", "game");
  memory.writeText("Roms/Sub Dir/x.nes", "deep");
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"\\ROMS\\SUB DIR\\X.NES", "deep"},
      {"C:\\ROMS\\SUB DIR\\X.NES", "deep"},
      {"..\\GAME.NES", "game"},  // the root is its own parent
  };
  for (const auto& c : cases) EXPECT_EQ(c.content, readThrough(fs, c.name)) << c.name;
}

TEST_F(MemoryFileSystemTest, RelativeNamesStartFromTheCurrentDirectory) {
  // The two files share a relative path and differ only in the directory it starts from, so the
  // content read back tells where a name was resolved. writeText() starts at the root whatever the
  // current directory is, while "..\\ROMS\\A.NES" climbs from cwd to the root and reads "root".
  MemoryFileSystem drives(MemoryFileSystem::Options{.currentDirectory = "cwd"});
  drives.writeText("cwd/ROMS/A.NES", "current");
  drives.writeText("roms/a.nes", "root");
  const struct {
    std::string name;
    const char* content;
  } cases[] = {
      {"ROMS\\A.NES", "current"},
      {"D:ROMS\\A.NES", "current"},  // a drive without a separator: the current directory
      {"\\ROMS\\A.NES", "root"},
      {"D:\\ROMS\\A.NES", "root"},  // every drive is the one root
      {"..\\ROMS\\A.NES", "root"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.content, readThrough(drives, c.name)) << c.name;
}

TEST_F(MemoryFileSystemTest, AFileKeepsItsModeAndOneWithoutAnyAccessCannotBeOpened) {
  memory.writeText("GAME.NES", "image");
  memory.setPermissions("GAME.NES", 0444);
  // Mode 0444 does not stop openForBytes(): it returns a file that reports itself not writable.
  // Mode 0 below makes each of the three ways of opening throw.
  EXPECT_FALSE(fs.openForBytes("GAME.NES")->writable());
  EXPECT_EQ(0444u, fs.stat("GAME.NES").permissions);
  memory.setPermissions("GAME.NES", 0);
  // 75 is the number failures of class kAccess carry, 255 that of kOther; the tests with failOn()
  // below show both pairs.
  EXPECT_EQ(75, failureOf([&] { fs.openForBytes("GAME.NES"); }));
  EXPECT_EQ(75, failureOf([&] { fs.openForReading("GAME.NES"); }));
  EXPECT_EQ(75, failureOf([&] { fs.openExisting("GAME.NES"); }));
}
TEST_F(MemoryFileSystemTest, HardLinksShareTheirBytes) {
  memory.writeText("GAME.NES", "image");
  // The existing file is found as "game.nes" although it is stored as "GAME.NES"; the new name is
  // stored as it was given.
  ASSERT_TRUE(fs.link("game.nes", "GAME.BAK"));
  EXPECT_TRUE(memory.sameFile("GAME.NES", "GAME.BAK"));
  memory.writeText("GAME.NES", "changed");  // in place: both names see it
  EXPECT_EQ("changed", readThrough(fs, "GAME.BAK"));
  // Removing one name leaves the bytes reachable under the other.
  fs.remove("GAME.NES");
  EXPECT_EQ("changed", readThrough(fs, "GAME.BAK"));
}
TEST_F(MemoryFileSystemTest, WithoutHardLinksLinkAnswersFalse) {
  MemoryFileSystem fat(MemoryFileSystem::Options{.hardLinks = false});
  fat.writeText("GAME.NES", "image");
  // The answer is false, not an FsError, and the name list below checks that the refused link left
  // no entry behind.
  EXPECT_FALSE(fat.link("GAME.NES", "GAME.BAK"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, fat.names());
  // This asks the fixture's own file system, made with default options, so the refusal comes from
  // the empty name standing for a directory and not from the option above.
  EXPECT_FALSE(fs.link("", "X")) << "no link to a directory either";
}

TEST_F(MemoryFileSystemTest, DirectoriesMoveWithWhatIsInThem) {
  memory.writeText("OLD/GAME.NES", "image");
  fs.rename("old", "NEW");
  EXPECT_EQ("image", readThrough(fs, "new\\game.nes"));
  // A directory cannot move into itself: the rename fails with 255, and the single name left at
  // the top shows that the tree stayed as it was.
  EXPECT_EQ(255, failureOf([&] { fs.rename("NEW", "NEW\\INSIDE"); }));
  EXPECT_EQ(std::vector<std::string>{"NEW"}, memory.names());
}

TEST_F(MemoryFileSystemTest, EveryOperationIsLoggedAsItWasAsked) {
  memory.writeText("GAME.NES", "image");  // the test's own doings are not logged
  EXPECT_TRUE(memory.log().empty());
  fs.stat("game.nes");
  auto image = fs.openForBytes("game.nes");
  char byte = 0;
  image->readAt(0, &byte, 1);
  // The file does not exist yet, so openForBytes() creates it, and the log marks that with
  // "(new)". Opening "game.nes" above gets no such mark.
  auto fresh = fs.openForBytes("NEW.NES");
  auto working = fs.createExclusive("~QUARVO.$$$");
  working->writeAt(0, "new", 3);
  working->sync();
  working->close();
  working->close();  // closing twice does nothing, and is logged once
  image->close();
  fs.onDiskName("game.nes");
  // The link keeps the old image alive under a second name, so the later rename of the new file
  // over "game.nes" replaces the entry without losing the old bytes.
  fs.link("GAME.NES", "~QUARVOB.$$$");
  fs.rename("~QUARVOB.$$$", "GAME.BAK");
  fs.rename("~QUARVO.$$$", "game.nes");
  fs.syncDirectoryOf("game.nes");
  fs.removeOnInterrupt(1, "~QUARVOF.$$$");
  fs.list("");
  fs.keepOnInterrupt(1);
  fs.remove("NEW.NES");
  fs.openForReading("GAME.BAK")->close();
  // Names appear in the spelling the caller used, not the stored one. The readAt() and writeAt()
  // calls above have no line here.
  const std::vector<std::string> expected = {
      "stat game.nes",
      "open game.nes",
      "open NEW.NES (new)",
      "create ~QUARVO.$$$",
      "sync ~QUARVO.$$$",
      "close ~QUARVO.$$$",
      "close game.nes",
      "on-disk name game.nes",
      "link GAME.NES ~QUARVOB.$$$",
      "rename ~QUARVOB.$$$ GAME.BAK",
      "rename ~QUARVO.$$$ game.nes",
      "sync directory of game.nes",
      "on interrupt remove 1 ~QUARVOF.$$$",
      "list",
      "on interrupt keep 1",
      "remove NEW.NES",
      "open for reading GAME.BAK",
      "close GAME.BAK",
  };
  EXPECT_EQ(expected, memory.log());
  // The subset that alters which names exist or what they lead to. Opening an existing file,
  // syncing, closing, listing and the interrupt slots are left out.
  const std::vector<std::string> changes = {
      "open NEW.NES (new)",           "create ~QUARVO.$$$",          "link GAME.NES ~QUARVOB.$$$",
      "rename ~QUARVOB.$$$ GAME.BAK", "rename ~QUARVO.$$$ game.nes", "remove NEW.NES",
  };
  EXPECT_EQ(changes, memory.changes());
  // Closed only after both comparisons, so that its "close" line is not in the expected log. The
  // file was still open when its name was removed.
  fresh->close();
  memory.clearLog();
  EXPECT_TRUE(memory.log().empty());
  // The file was renamed to "game.nes", yet the entry is still called "GAME.NES": replacing an
  // existing name keeps its stored spelling.
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), memory.names());
}

TEST_F(MemoryFileSystemTest, FilesToRemoveOnAnInterruptAreKeptBySlot) {
  memory.makeDirectory("ROMS");
  // Slots 0 and 2 leave a gap on purpose: the map holds the slots in use, and keepOnInterrupt(0)
  // clears its own without touching slot 2. Neither file exists, so registering a name does not
  // require one.
  fs.removeOnInterrupt(0, "~QUARVO.$$$");
  fs.removeOnInterrupt(2, "ROMS\\~QUARVOF.$$$");
  EXPECT_EQ((std::map<int, std::string>{{0, "~QUARVO.$$$"}, {2, "ROMS\\~QUARVOF.$$$"}}), memory.removedOnInterrupt());
  fs.keepOnInterrupt(0);
  EXPECT_EQ((std::map<int, std::string>{{2, "ROMS\\~QUARVOF.$$$"}}), memory.removedOnInterrupt());
}

TEST_F(MemoryFileSystemTest, AFailureOnRequestHitsTheOperationsItNamesAndChangesNothing) {
  memory.writeText("GAME.NES", "image");
  writeThrough(fs, "~QUARVO.$$$", "new");
  // The text is matched against the operation as the log words it, and giving just its beginning
  // is enough. Without a count the failure strikes once, so the same rename succeeds on the second
  // try.
  memory.failOn("rename ~QUARVO.$$$", FsErrorClass::kAccess);
  EXPECT_EQ(75, failureOf([&] { fs.rename("~QUARVO.$$$", "GAME.NES"); }));
  EXPECT_EQ("image", textOf(memory.read("GAME.NES")));
  EXPECT_EQ("new", textOf(memory.read("~QUARVO.$$$")));
  EXPECT_EQ(0, failureOf([&] { fs.rename("~QUARVO.$$$", "GAME.NES"); })) << "once only";
  EXPECT_EQ("new", textOf(memory.read("GAME.NES")));
  EXPECT_EQ(std::vector<std::string>{"rename ~QUARVO.$$$ GAME.NES"}, memory.failures());
  EXPECT_EQ("rename ~QUARVO.$$$ GAME.NES", memory.log().back()) << "a failing operation is logged as well";
}

TEST_F(MemoryFileSystemTest, FailuresOnRequestCountAndReachReadsAndWrites) {
  memory.writeText("GAME.NES", "image");
  // A bare "stat" matches whatever the file, so the count of 2 is used up by GAME.NES and
  // OTHER.NES together and the third stat succeeds.
  memory.failOn("stat", FsErrorClass::kOther, 2);
  memory.failOn("write GAME.NES", FsErrorClass::kOther, MemoryFileSystem::kAlways);
  // With neither class nor count the failure is a 255 and happens once: the first readAt() throws,
  // the second goes through.
  memory.failOn("read ");
  EXPECT_EQ(255, failureOf([&] { fs.stat("GAME.NES"); }));
  EXPECT_EQ(255, failureOf([&] { fs.stat("OTHER.NES"); }));
  EXPECT_EQ(0, failureOf([&] { fs.stat("GAME.NES"); }));
  auto file = fs.openForBytes("GAME.NES");
  char byte = 0;
  EXPECT_EQ(255, failureOf([&] { file->readAt(0, &byte, 1); }));
  EXPECT_EQ(0, failureOf([&] { file->readAt(0, &byte, 1); }));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(255, failureOf([&] { file->writeAt(0, "X", 1); }));
  file->close();
  EXPECT_EQ("image", textOf(memory.read("GAME.NES")));
  // Six entries: two stats, one read and three writes. Reads and writes are listed here when they
  // fail, and the stat and the read that succeeded are absent.
  EXPECT_EQ((std::vector<std::string>{"stat GAME.NES", "stat OTHER.NES", "read GAME.NES", "write GAME.NES",
                                      "write GAME.NES", "write GAME.NES"}),
            memory.failures());
  // Reads and writes are in no log line.
  EXPECT_EQ((std::vector<std::string>{"stat GAME.NES", "stat OTHER.NES", "stat GAME.NES", "open GAME.NES",
                                      "close GAME.NES"}),
            memory.log());
}

TEST_F(MemoryFileSystemTest, AFailingCloseStillGivesTheFileUp) {
  // Requested before the file exists, since the match is on the operation's text and not on a
  // file.
  memory.failOn("close NEW.NES");
  auto file = fs.createExclusive("NEW.NES");
  // The error is reported once, but the file counts as closed from then on: closing again does
  // nothing, and writing throws as on a closed file.
  EXPECT_EQ(255, failureOf([&] { file->close(); }));
  EXPECT_EQ(0, failureOf([&] { file->close(); }));
  EXPECT_EQ(255, failureOf([&] { file->writeAt(0, "x", 1); }));
}

TEST_F(MemoryFileSystemTest, TheFailingFileSystemWrapsIt) {
  memory.writeText("GAME.NES", "image");
  FailingFileSystem failing(memory);
  // The decorator fails the rename itself and does not pass it on, which is why the memory's log
  // at the end has no rename line.
  failing.failCallsOf(FsOperation::kRename);
  writeThrough(failing, "~QUARVO.$$$", "new");
  EXPECT_EQ(255, failureOf([&] { failing.rename("~QUARVO.$$$", "GAME.NES"); }));
  EXPECT_EQ("image", readThrough(failing, "GAME.NES"));
  // The decorator words its operations its own way, with "to" between the names, where the
  // memory's log has only a space.
  EXPECT_EQ("rename ~QUARVO.$$$ to GAME.NES", failing.failedOperation());
  // The memory's log holds what got through to it.
  EXPECT_EQ((std::vector<std::string>{"create ~QUARVO.$$$", "close ~QUARVO.$$$", "open for reading GAME.NES"}),
            memory.log());
}

TEST_F(MemoryFileSystemTest, TheTestsOwnHelpersTakeExactNames) {
  memory.writeText("Roms/Game.nes", "one");
  memory.writeText("roms/game.nes", "two");  // another directory: names differ in case
  // The helpers accept either separator but compare case exactly, unlike the program's look-ups.
  EXPECT_EQ("one", textOf(memory.read("Roms\\Game.nes")));
  EXPECT_EQ("two", textOf(memory.read("roms/game.nes")));
  EXPECT_FALSE(memory.exists("ROMS/GAME.NES"));
  // A missing name is a mistake in the test, so the helper throws std::out_of_range, which
  // failureOf() would not catch.
  EXPECT_THROW(memory.read("ROMS/GAME.NES"), std::out_of_range);
  EXPECT_EQ((std::vector<std::string>{"Roms", "roms"}), memory.names());
  // Both directories match without regard to case; "Roms" wins because 'R' (0x52) sorts before 'r'
  // (0x72).
  EXPECT_EQ("one", readThrough(fs, "ROMS\\GAME.NES")) << "the program's look-up: the first in byte order";
}

}  // namespace
}  // namespace quarvo::testing
