// The double the fault walks rest on: if it failed the wrong operation, or
// failed none, every walk would pass without proving anything.

#include "support/failing_file_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Eight different bytes, so that comparing a file with a prefix of them shows both how many bytes
// landed and that they are the right ones.
const Bytes kData = {1, 2, 3, 4, 5, 6, 7, 8};

// Creates A.BIN, writes it, syncs and closes it, gives it a second name and
// moves it, opens it again and makes its directory durable: one operation of
// each kind, in this order.
void everyKindOnce(FileSystem& fs) {
  // The numbers on the right are the n of the case table in the next test. Adding, dropping or
  // moving a call shifts the later ones, and the table has to follow.
  auto file = fs.createExclusive("A.BIN", 0644);                 // 1 create
  file->writeAt(0, kData.data(), kData.size());                  // 2 write
  std::uint8_t byte = 0;
  file->readAt(0, &byte, 1);                                     // 3 read
  file->sync();                                                  // 4 sync
  file->close();                                                 // 5 close
  // If this second close were counted, link would become operation 7, and the rows of the table
  // from n = 6 on would fail.
  file->close();                                                 //   (closed already: not counted)
  fs.link("A.BIN", "B.BIN");                                     // 6 link
  fs.rename("B.BIN", "C.BIN");                                   // 7 rename
  // Takes away the second name alone: A.BIN still holds the file for the stat and the open below.
  fs.remove("C.BIN");                                            // 8 remove
  fs.stat("A.BIN");                                              // 9 look up
  fs.openForReading("A.BIN");                                    // 10 open
  fs.syncDirectoryOf("A.BIN");                                   // 11 sync directory
}

TEST(FailingFileSystem, CountsEveryKindAndFailsExactlyTheNthWithItsClass) {
  struct Case {
    std::uint64_t n;
    FsOperation kind;
    FsErrorClass errorClass;
  };
  const Case cases[] = {
      {1, FsOperation::kCreate, FsErrorClass::kAccess},   {2, FsOperation::kWrite, FsErrorClass::kOther},
      {3, FsOperation::kRead, FsErrorClass::kOther},      {4, FsOperation::kSync, FsErrorClass::kOther},
      {5, FsOperation::kClose, FsErrorClass::kOther},     {6, FsOperation::kLink, FsErrorClass::kOther},
      {7, FsOperation::kRename, FsErrorClass::kPathNotFound}, {8, FsOperation::kRemove, FsErrorClass::kAccess},
      {9, FsOperation::kLookUp, FsErrorClass::kBadFileName},
      {10, FsOperation::kOpen, FsErrorClass::kAccess},    {11, FsOperation::kSyncDirectory, FsErrorClass::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(operationName(c.kind));
    TempDir dir;
    QuarvoRun run(dir.path());
    FailingFileSystem fs(run.hostFileSystem());
    fs.failAt(c.n, c.errorClass);
    try {
      everyKindOnce(fs);
      ADD_FAILURE() << "nothing failed";
    } catch (const FsError& error) {
      EXPECT_EQ(c.errorClass, error.errorClass());
    }
    // The exception leaves everyKindOnce at the failure, so n = 7 means seven counted operations,
    // the failed one included. For n = 2, 3 and 4 the file is destroyed unclosed on the way out,
    // and that must add nothing to the count.
    EXPECT_EQ(c.n, fs.operations());
    EXPECT_EQ(1u, fs.count(c.kind));
    // rfind from position 0 can match only at the very start, so 0 means that the logged text
    // begins with the kind's name.
    EXPECT_EQ(0u, fs.failedOperation().rfind(operationName(c.kind), 0)) << fs.failedOperation();
  }
}

TEST(FailingFileSystem, AFailedWriteLeavesHalfOfItsBytes) {
  TempDir dir;
  QuarvoRun run(dir.path());
  FailingFileSystem fs(run.hostFileSystem());
  // Creating the file is operation 1, which makes the write operation 2; of its 8 bytes the first
  // 4 get through.
  fs.failAt(2);
  auto file = fs.createExclusive("A.BIN", 0644);
  EXPECT_THROW(file->writeAt(0, kData.data(), kData.size()), FsError);
  file->close();
  EXPECT_EQ(Bytes(kData.begin(), kData.begin() + 4), dir.read("A.BIN"));
}

TEST(FailingFileSystem, OneFailureOrEveryOneAfterIt) {
  for (const bool sticky : {false, true}) {
    TempDir dir;
    QuarvoRun run(dir.path());
    FailingFileSystem fs(run.hostFileSystem());
    // A.BIN does not exist here. Without sticky the second stat must not throw, so a missing file
    // is no error to stat, and what is caught is the injected failure.
    fs.failAt(1, FsErrorClass::kOther, sticky);
    EXPECT_THROW(fs.stat("A.BIN"), FsError);
    if (sticky) {
      EXPECT_THROW(fs.stat("A.BIN"), FsError);
    } else {
      EXPECT_NO_THROW(fs.stat("A.BIN"));
    }
  }
}

TEST(FailingFileSystem, AFullDiskTakesWhatFitsThenRefusesEveryWrite) {
  TempDir dir;
  QuarvoRun run(dir.path());
  FailingFileSystem fs(run.hostFileSystem());
  // Room for 5 bytes in all: the first write takes 3, the second puts down 2 of its 3 and throws,
  // and the third finds no room even for one byte.
  fs.runOutOfSpaceAfter(5);
  auto file = fs.createExclusive("A.BIN", 0644);
  file->writeAt(0, kData.data(), 3);
  EXPECT_THROW(file->writeAt(3, kData.data() + 3, 3), FsError);
  EXPECT_THROW(file->writeAt(5, kData.data() + 5, 1), FsError);
  file->close();
  EXPECT_EQ(Bytes(kData.begin(), kData.begin() + 5), dir.read("A.BIN"));
}

TEST(FailingFileSystem, WithoutHardLinksLinkAnswersFalseAndMakesNoName) {
  TempDir dir;
  dir.write("A.BIN", kData);
  QuarvoRun run(dir.path());
  FailingFileSystem fs(run.hostFileSystem());
  fs.withoutHardLinks();
  // The lack of links is an answer, not an exception: a caller has to look at the result of link
  // to know whether the second name exists.
  EXPECT_FALSE(fs.link("A.BIN", "B.BIN"));
  EXPECT_EQ(std::vector<std::string>{"A.BIN"}, dir.names());
}

// Calls counted per kind: only the chosen ones of that kind fail, with their
// class, and calls of other kinds in between do not move the count.
TEST(FailingFileSystem, FailsTheChosenCallsOfOneKind) {
  struct Case {
    const char* what;
    // Both ends count from 1 and belong to the range: 2 to 2 is a single call, and kEveryCall as
    // the end leaves the range open.
    std::uint64_t first;
    std::uint64_t last;
    std::vector<bool> renameFails;  // for the renames in order
  };
  const Case cases[] = {
      {"the second only", 2, 2, {false, true, false}},
      {"from the second on", 2, FailingFileSystem::kEveryCall, {false, true, true}},
      {"every one", 1, FailingFileSystem::kEveryCall, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("A.BIN", kData);
    QuarvoRun run(dir.path());
    FailingFileSystem fs(run.hostFileSystem());
    fs.failCallsOf(FsOperation::kRename, c.first, c.last, FsErrorClass::kAccess);
    // The name the file has now, which moves on only after a rename that worked. When the second
    // call alone fails, the file goes from A.BIN to B.BIN, stays there as C.BIN is refused, and
    // ends as D.BIN; when all from the second on fail, it ends as B.BIN.
    std::string name = "A.BIN";
    for (std::size_t i = 0; i < c.renameFails.size(); ++i) {
      // If this stat moved the count, the first rename would already be call 2 and fail too early.
      fs.stat(name);
      const std::string next = std::string(1, static_cast<char>('B' + i)) + ".BIN";
      try {
        fs.rename(name, next);
        EXPECT_FALSE(c.renameFails[i]) << "rename " << i + 1 << " went through";
        name = next;
      } catch (const FsError& error) {
        EXPECT_TRUE(c.renameFails[i]) << "rename " << i + 1 << " failed";
        EXPECT_EQ(FsErrorClass::kAccess, error.errorClass());
      }
    }
    EXPECT_EQ(std::vector<std::string>{name}, dir.names());
  }
}

TEST(FailingFileSystem, ReadsOfTheNamedFileFailInAnyDirectoryAndCase) {
  TempDir dir;
  dir.write("SUB/game.chr", kData);
  dir.write("GAME.PRG", kData);
  QuarvoRun run(dir.path());
  FailingFileSystem fs(run.hostFileSystem());
  fs.failReadsOf("GAME.CHR");
  std::uint8_t byte = 0;
  EXPECT_THROW(fs.openForReading("SUB\\GAME.CHR")->readAt(0, &byte, 1), FsError);
  // The other file must still give its byte: the failure is bound to the name, not to reading as
  // such.
  EXPECT_EQ(1u, fs.openForReading("GAME.PRG")->readAt(0, &byte, 1));
}

// Byte access without write permission: what the file holds can be read,
// nothing can be written; a file made new stays writable.
TEST(FailingFileSystem, ReadOnlyFilesRefuseWrites) {
  TempDir dir;
  dir.write("A.BIN", kData);
  QuarvoRun run(dir.path());
  FailingFileSystem fs(run.hostFileSystem());
  fs.openFilesReadOnly();
  // The open itself succeeds; the refusal comes at writeAt, and writable() lets a caller ask
  // beforehand.
  auto file = fs.openForBytes("A.BIN");
  EXPECT_FALSE(file->writable());
  std::uint8_t byte = 0;
  EXPECT_EQ(1u, file->readAt(0, &byte, 1));
  try {
    file->writeAt(0, kData.data(), 2);
    ADD_FAILURE() << "wrote a read-only file";
  } catch (const FsError& error) {
    EXPECT_EQ(FsErrorClass::kAccess, error.errorClass());
  }
  file->close();
  EXPECT_EQ(kData, dir.read("A.BIN"));
  auto created = fs.createExclusive("B.BIN", 0644);
  EXPECT_TRUE(created->writable());
  created->writeAt(0, kData.data(), 2);
  created->close();
  EXPECT_EQ(Bytes(kData.begin(), kData.begin() + 2), dir.read("B.BIN"));
}

}  // namespace
}  // namespace quarvo::testing
