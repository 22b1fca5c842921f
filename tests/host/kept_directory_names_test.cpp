// Look-ups of names that are not there, in directories whose names the file
// system keeps in memory: the answers are those of reading the directory each
// time, whoever changed it and however soon after the change before.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "host/posix_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

// When a directory is watched: at its first reading, never (its status
// alone tells of changes), and as the program runs by default.
struct Watching {
  const char* name;
  std::uint64_t after;
};
constexpr std::uint64_t kByDefault = 32768;
void PrintTo(const Watching& watching, std::ostream* out) { *out << watching.name; }

class KeptNames : public ::testing::TestWithParam<Watching> {
 protected:
  void SetUp() override { posix.watchDirectoriesAfter(GetParam().after); }

  // What the file system finds for a name: the name as on disk, "" when missing.
  std::string found(const std::string& name) {
    return posix.stat(name).kind == FileInfo::Kind::kMissing ? "" : posix.onDiskName(name);
  }

  // Another program at work in the directory, straight on the host.
  void create(const std::string& hostName) const {
    const int fd = ::open((dir / hostName).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << hostName;
    ::close(fd);
  }
  void rename(const std::string& from, const std::string& to) const {
    ASSERT_EQ(0, ::rename((dir / from).c_str(), (dir / to).c_str()));
  }
  void unlink(const std::string& hostName) const { ASSERT_EQ(0, ::unlink((dir / hostName).c_str())); }

  TempDir dir;
  PosixFileSystem posix{PosixFileSystem::Options{dir.path().string(), {}}};
};

TEST_P(KeptNames, ChangesByAnotherProgramRightAfterALookUpAreSeen) {
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ("", found("GAME" + n + ".BAK"));
    create("game" + n + ".bak");
    EXPECT_EQ("game" + n + ".bak", found("GAME" + n + ".BAK"));
    rename("game" + n + ".bak", "other" + n + ".bak");
    EXPECT_EQ("", found("GAME" + n + ".BAK"));
    EXPECT_EQ("other" + n + ".bak", found("OTHER" + n + ".BAK"));
    unlink("other" + n + ".bak");
    EXPECT_EQ("", found("OTHER" + n + ".BAK"));
  }
}

TEST_P(KeptNames, ItsOwnCreatesRenamesAndDeletionsAreSeen) {
  EXPECT_EQ("", found("NEW.TMP"));
  posix.createExclusive("new.tmp", 0644)->close();
  EXPECT_EQ("new.tmp", found("NEW.TMP"));
  posix.rename("NEW.TMP", "moved.tmp");
  EXPECT_EQ("", found("NEW.TMP"));
  EXPECT_EQ("moved.tmp", found("MOVED.TMP"));
  ASSERT_TRUE(posix.link("MOVED.TMP", "second.tmp"));
  EXPECT_EQ("second.tmp", found("SECOND.TMP"));
  posix.remove("MOVED.TMP");
  posix.remove("SECOND.TMP");
  EXPECT_EQ("", found("MOVED.TMP"));
  EXPECT_EQ("", found("SECOND.TMP"));
  posix.openForBytes("made.tmp")->close();
  EXPECT_EQ("made.tmp", found("MADE.TMP"));
}

TEST_P(KeptNames, AnExactNameFirstThenTheFirstCaseVariantInByteOrder) {
  create("game.nes");
  create("Game.nes");
  EXPECT_EQ("Game.nes", found("GAME.NES"));
  create("GAme.nes");
  EXPECT_EQ("GAme.nes", found("GAME.NES"));
  unlink("GAme.nes");
  unlink("Game.nes");
  EXPECT_EQ("game.nes", found("GAME.NES"));
  EXPECT_EQ("game.nes", found("gaME.Nes"));
  create("GAME.NES");
  EXPECT_EQ("GAME.NES", found("GAME.NES"));
  EXPECT_EQ("game.nes", found("game.nes"));
  EXPECT_EQ("GAME.NES", found("Game.Nes"));
}

TEST_P(KeptNames, ANameEndingInADotFindsTheNameWithoutExtension) {
  create("game");
  EXPECT_EQ("game", found("GAME."));
  create("game.");
  EXPECT_EQ("game.", found("GAME."));
  unlink("game.");
  unlink("game");
  EXPECT_EQ("", found("GAME."));
}

TEST_P(KeptNames, NamesBeyondAsciiFindTheirHostNamesWhateverTheCaseOfTheirLetters) {
  create("\xC3\xA9t\xC3\xA9.nes");  // "été.nes"
  EXPECT_EQ("\xC3\xA9t\xC3\xA9.nes", found("\xC3\xA9T\xC3\xA9.NES"));
  unlink("\xC3\xA9t\xC3\xA9.nes");
  EXPECT_EQ("", found("\xC3\xA9T\xC3\xA9.NES"));
  create("x\xFFy.nes");  // no UTF-8: the bytes are the name
  EXPECT_EQ("x\xFFy.nes", found("X\xFFY.NES"));
}

TEST_P(KeptNames, ADirectoryReplacedAtItsPathIsSearchedAnew) {
  stdfs::create_directories(dir / "sub");
  create("sub/file.nes");
  EXPECT_EQ("SUB\\file.nes", found("SUB\\FILE.NES"));
  EXPECT_EQ("", found("SUB\\OTHER.NES"));
  rename("sub", "old");
  stdfs::create_directories(dir / "sub");
  create("sub/other.nes");
  EXPECT_EQ("", found("SUB\\FILE.NES"));
  EXPECT_EQ("SUB\\other.nes", found("SUB\\OTHER.NES"));
  stdfs::remove_all(dir / "sub");
  try {
    posix.stat("SUB\\OTHER.NES");
    FAIL() << "no path not found";
  } catch (const FsError& error) {
    EXPECT_EQ(FsErrorClass::kPathNotFound, error.errorClass());
  }
}

TEST_P(KeptNames, LookUpsReadADirectoryABoundedNumberOfTimes) {
  for (int i = 0; i < 3000; ++i) create("d" + std::to_string(i) + ".dat");
  const auto readsFor = [&](int lookUps) {
    const std::uint64_t before = posix.directoryReads();
    for (int i = 0; i < lookUps; ++i) EXPECT_EQ("", found("MISSING" + std::to_string(i) + ".BAK"));
    return posix.directoryReads() - before;
  };
  const std::uint64_t first = readsFor(40);
  if (GetParam().after == DirectoryNames::kNever) {
    // Just made: the directory's times cannot tell of a change in the same tick.
    EXPECT_EQ(40u, first);
    return;
  }
  // By default the directory is watched once a few readings have cost more than a watch.
  EXPECT_LE(first, GetParam().after / 3000 + 2);
  create("another.dat");
  EXPECT_EQ(0u, readsFor(40));
  EXPECT_EQ("another.dat", found("ANOTHER.DAT"));
  EXPECT_EQ(0u, readsFor(1));
}

// More changes than the kernel queues for notification (16384 by default):
// the notifications that were lost leave the directory to be read again.
TEST(KeptNamesOverflow, MoreChangesThanTheKernelQueuesAreNotLost) {
  TempDir dir;
  PosixFileSystem posix{PosixFileSystem::Options{dir.path().string(), {}}};
  posix.watchDirectoriesAfter(0);
  EXPECT_EQ(FileInfo::Kind::kMissing, posix.stat("LAST.NES").kind);
  const std::uint64_t reads = posix.directoryReads();
  constexpr int kChanges = 17000;
  for (int i = 0; i < kChanges; ++i) {
    const int fd = ::open((dir / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  dir.writeText("last.nes", "");
  EXPECT_EQ("last.nes", posix.onDiskName("LAST.NES"));
  EXPECT_EQ("f16999", posix.onDiskName("F16999"));
  EXPECT_EQ(FileInfo::Kind::kMissing, posix.stat("F17000").kind);
  EXPECT_LE(posix.directoryReads(), reads + 1);
}

TEST_P(KeptNames, NewTimesOfTheDirectoryWithoutANotificationReadItAgain) {
  create("a.nes");
  EXPECT_EQ("", found("B.NES"));
  const std::uint64_t reads = posix.directoryReads();
  // Times set by hand, as a copy tool restoring a tree does: no entry came or went.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.path().c_str(), times, 0));
  EXPECT_EQ("", found("B.NES"));
  EXPECT_EQ(reads + 1, posix.directoryReads());
}

INSTANTIATE_TEST_SUITE_P(Watching, KeptNames,
                         ::testing::Values(Watching{"AtOnce", 0}, Watching{"Never", DirectoryNames::kNever},
                                           Watching{"ByDefault", kByDefault}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvo::testing
