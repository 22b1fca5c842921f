// The working files' names as they appear on the disk, and the guard that
// keeps a working file in the interrupt table for exactly its lifetime.

#include "host/working_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

#include "support/hooked_file_system.h"
#include "support/memory_file_system.h"

namespace quarvo::testing {
namespace {

// Pairs a kind with its name written out, so that the tests compare with the literal text and not
// with another result of the code under test.
struct NamedKind {
  WorkingFile kind;
  const char* name;
};

// The names users find in their directories after a run that was cut short.
const NamedKind kKinds[] = {
    {WorkingFile::kDirectoryListing, "~QUARVOD.$$$"}, {WorkingFile::kFileListing, "~QUARVOF.$$$"},
    {WorkingFile::kCopy, "~QUARV00.$$$"},             {WorkingFile::kImage, "~QUARVO.$$$"},
    {WorkingFile::kBackupLink, "~QUARVOB.$$$"},
};

using Table = std::map<int, std::string>;

TEST(WorkingFiles, EachKindHasItsNameInAnyDirectoryAndInAnyCase) {
  for (const NamedKind& k : kKinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.name, workingFileName(k.kind));
    // The directory comes with its separator and the name is appended as it is; an empty directory
    // leaves the bare name.
    EXPECT_EQ(std::string("C:\\ROMS\\") + k.name, workingFilePath(k.kind, "C:\\ROMS\\"));
    EXPECT_EQ(k.name, workingFilePath(k.kind, ""));
    std::string lower = k.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(isWorkingFileName(lower, k.kind));
    // The names differ by as little as one letter, as ~QUARVO.$$$ and ~QUARVOB.$$$ do, so each
    // kind must refuse the names of the others.
    for (const NamedKind& other : kKinds) {
      if (other.kind != k.kind) {
        EXPECT_FALSE(isWorkingFileName(other.name, k.kind)) << other.name;
      }
    }
  }
  EXPECT_FALSE(isWorkingFileName("~QUARVO.$$", WorkingFile::kImage));
  // Only a bare name counts: with a directory in front, even the right name is refused.
  EXPECT_FALSE(isWorkingFileName("ROMS\\~QUARVO.$$$", WorkingFile::kImage));
}

TEST(WorkingFileGuard, EveryKindHasASlotOfItsOwnForAsLongAsItsGuardLives) {
  MemoryFileSystem memory;
  memory.makeDirectory("ROMS");
  {
    // Optionals let one guard end early through reset while the others live on to the end of the
    // block.
    std::optional<WorkingFileGuard> guards[std::size(kKinds)];
    Table expected;
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
      guards[i].emplace(memory, kKinds[i].kind, "ROMS\\");
      EXPECT_EQ(std::string("ROMS\\") + kKinds[i].name, guards[i]->path());
      // The number of the kind is the slot in the interrupt table.
      expected[static_cast<int>(kKinds[i].kind)] = guards[i]->path();
      EXPECT_EQ(expected, memory.removedOnInterrupt()) << "after " << kKinds[i].name;
    }
    // The table is ordered by slot, so its last entry has the highest one. All kinds must stay
    // below the scratch directory's slot, or one registration could replace the other.
    EXPECT_LT(static_cast<int>(expected.rbegin()->first), kScratchDirectorySlot);
    // Ending the guard of the file listing must clear its own slot and leave the other four.
    guards[1].reset();
    expected.erase(static_cast<int>(kKinds[1].kind));
    EXPECT_EQ(expected, memory.removedOnInterrupt());
  }
  EXPECT_EQ(Table{}, memory.removedOnInterrupt());
}

TEST(WorkingFileGuard, LetsGoWhenAFailureLeavesItsScope) {
  MemoryFileSystem memory;
  EXPECT_THROW(
      {
        const WorkingFileGuard guard(memory, WorkingFile::kImage, "");
        memory.createExclusive(guard.path());
        EXPECT_EQ((Table{{static_cast<int>(WorkingFile::kImage), "~QUARVO.$$$"}}), memory.removedOnInterrupt());
        throw std::runtime_error("a failure after the creation");
      },
      std::runtime_error);
  // The exception has unwound the scope by now, so the guard's destructor has already run.
  EXPECT_EQ(Table{}, memory.removedOnInterrupt());
  EXPECT_TRUE(memory.exists("~QUARVO.$$$")) << "the guard deletes nothing itself";
}

TEST(WorkingFileGuard, APathTheFileSystemCannotTakeThrowsAndHoldsNothing) {
  MemoryFileSystem memory;
  try {
    // The constructor itself throws, so no destructor will run later to clear the slot.
    const WorkingFileGuard guard(memory, WorkingFile::kCopy, "MISSING\\");
    ADD_FAILURE() << "registered in a directory that is not there";
  } catch (const FsError& error) {
    EXPECT_EQ(FsErrorClass::kPathNotFound, error.errorClass());
  }
  EXPECT_EQ(Table{}, memory.removedOnInterrupt());
  // The request is logged although it failed, under slot 2 for the copy; no "keep" follows, since
  // nothing was registered.
  EXPECT_EQ(std::vector<std::string>{"on interrupt remove 2 MISSING\\~QUARV00.$$$"}, memory.log());
}

// What the table held just before the rename began, as a signal then would find it.
struct RenameSeen {
  // Stays empty if the hook never sees a rename, which is different from an empty table seen at
  // that moment.
  std::optional<Table> beforeTheRename;
};

TEST(WorkingFileGuard, RenameToLeavesTheTableJustBeforeTheRenameAndStaysOutOnSuccess) {
  MemoryFileSystem memory;
  memory.writeText("GAME.NES", "old");
  RenameSeen seen;
  // The hook looks at the table when the rename is asked for but not yet passed on to memory, so
  // it sees what the guard did beforehand.
  HookedFileSystem hooked(memory, [&](const FsCall& call) {
    if (call.operation == "rename" && call.when == FsCall::When::kBefore) seen.beforeTheRename = memory.removedOnInterrupt();
  });
  {
    // The guard gets the hooked file system; given memory directly, its rename would bypass the
    // hook.
    WorkingFileGuard guard(hooked, WorkingFile::kImage, "");
    hooked.createExclusive(guard.path(), 0644)->close();
    guard.renameTo("GAME.NES");
    ASSERT_TRUE(seen.beforeTheRename);
    EXPECT_EQ(Table{}, *seen.beforeTheRename);
    EXPECT_EQ(Table{}, memory.removedOnInterrupt());
  }
  EXPECT_EQ((std::vector<std::string>{"GAME.NES"}), memory.names());
  const std::vector<std::string>& log = memory.log();
  // The log is read after the guard has gone. A second "keep" from its destructor would be the
  // last entry here and push the rename off the end.
  EXPECT_EQ("on interrupt keep 3", log[log.size() - 2]);
  EXPECT_EQ("rename ~QUARVO.$$$ GAME.NES", log.back()) << "nothing after the rename";
}

TEST(WorkingFileGuard, AFailedRenameLeavesTheFileInTheTableUntilTheGuardGoes) {
  MemoryFileSystem memory;
  memory.writeText("GAME.NES", "old");
  // Makes the rename of the working file fail with an access error.
  memory.failOn("rename ~QUARVO.$$$", FsErrorClass::kAccess);
  const Table registered = {{static_cast<int>(WorkingFile::kImage), "~QUARVO.$$$"}};
  {
    WorkingFileGuard guard(memory, WorkingFile::kImage, "");
    memory.createExclusive(guard.path())->close();
    EXPECT_THROW(guard.renameTo("GAME.NES"), FsError);
    // The file still exists under its working name, so after the failed rename it must be in the
    // table again for an interrupt to remove.
    EXPECT_EQ(registered, memory.removedOnInterrupt());
  }
  EXPECT_EQ(Table{}, memory.removedOnInterrupt());
  // The failed rename leaves both files, and the guard's end takes away the table entry, not the
  // file.
  EXPECT_EQ((std::vector<std::string>{"GAME.NES", "~QUARVO.$$$"}), memory.names());
}

}  // namespace
}  // namespace quarvo::testing
