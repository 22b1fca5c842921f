/*
 * Runs PosixFileSystem against real files, links, FIFOs and directories under a temporary
 * directory, mostly through the FileSystem interface. A test sets the scene with TempDir,
 * std::filesystem or plain system calls, then asks for names, often in DOS spelling, and compares
 * the content, length or kind that comes back. Expected refusals go through failureOf, which turns
 * a thrown FsError into a number, so that one comparison checks both that the call failed and how.
 */
#include "host/posix_file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <functional>

#include "host/unwritable.h"
#include "support/quarvo_run.h"
#include "support/file_text.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

// The file system's answer: the number of the FsError's class, 0 for none.
int failureOf(const std::function<void()>& operation) {
  // Other exceptions are not caught here: they leave the helper and fail the test themselves.
  try {
    operation();
  } catch (const FsError& error) {
    return error.number();
  }
  return 0;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // Declared before posix, whose options take this path: members are initialized in the order of
  // their declaration.
  TempDir dir;
  PosixFileSystem posix{PosixFileSystem::Options{dir.path().string(), {}}};
  FileSystem& fs = posix;  // the interface, as the program uses it
};

TEST_F(PosixFileSystemTest, FindsNamesFromTheRootWhateverTheirCase) {
  dir.writeText("Sub/Game.nes", "rooted");
  std::string absolute = dir.path().string() + "/SUB/GAME.NES";
  // The directories above the temporary one change case too: "/tmp/x/SUB/GAME.NES" is asked for as
  // "\TMP\X\SUB\GAME.NES", so every component has to be matched without regard to case.
  std::transform(absolute.begin(), absolute.end(), absolute.begin(), [](char c) {
    return c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  EXPECT_EQ("rooted", readThrough(fs, absolute));
  EXPECT_EQ("rooted", readThrough(fs, "C:" + absolute));
}

TEST_F(PosixFileSystemTest, DrivesAreTheRootTheirVariableNamesOrTheCurrentDirectory) {
  // Both files have the same relative name; the content read tells which directory a spelling led
  // to.
  dir.writeText("cwd/ROMS/A.NES", "current");
  dir.writeText("d/roms/a.nes", "drive d");
  const std::string cwd = (dir / "cwd").string();
  PosixFileSystem drives({cwd, {{'D', (dir / "d").string()}}});
  std::string hostRoot = cwd;
  std::replace(hostRoot.begin(), hostRoot.end(), '/', '\\');
  const struct {
    std::string name;
    const char* content;
  } cases[] = {
      {"D:\\ROMS\\A.NES", "drive d"},
      {"d:/roms/a.nes", "drive d"},
      {"D:ROMS\\A.NES", "current"},  // a drive without a separator: the current directory
      {"ROMS\\A.NES", "current"},
      {"C:" + hostRoot + "\\ROMS\\A.NES", "current"},  // no variable: the host root
      {hostRoot + "\\ROMS\\A.NES", "current"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.content, readThrough(drives, c.name)) << c.name;
}

TEST_F(PosixFileSystemTest, DriveVariablesComeFromTheEnvironment) {
  dir.writeText("q/GAME.NES", "drive q");
  ::setenv("QUARVO_DRIVE_Q", (dir / "q").c_str(), 1);
  // The options must take the drive's directory now: the variable is gone again before the first
  // name is looked up.
  PosixFileSystem fromEnvironment(PosixFileSystem::optionsFromEnvironment(dir.path().string()));
  ::unsetenv("QUARVO_DRIVE_Q");
  EXPECT_EQ("drive q", readThrough(fromEnvironment, "Q:\\GAME.NES"));
}

// The failures that only the host has (the rest: file_system_contract_test.cpp).
TEST_F(PosixFileSystemTest, SpecialFilesAndLinkLoopsHaveTheirClasses) {
  dir.writeText("GAME.NES", "image");
  ASSERT_EQ(0, ::mkfifo((dir / "PIPE.NES").c_str(), 0644));
  // The link names itself, so following it never reaches a file and the host gives up with an
  // error.
  stdfs::create_symlink("LOOP.NES", dir / "LOOP.NES");
  ::alarm(20);  // a FIFO that blocked would end the test here
  constexpr int kAccess = 75, kOther = 255;
  const struct {
    const char* what;
    std::function<void()> operation;
    int expected;
  } cases[] = {
      {"FIFO as file", [&] { fs.openForBytes("PIPE.NES"); }, kAccess},
      {"FIFO read as file", [&] { fs.openForReading("PIPE.NES"); }, kAccess},
      {"FIFO opened as an existing file", [&] { fs.openExisting("pipe.nes"); }, kAccess},
      {"symlink loop", [&] { fs.openForBytes("LOOP.NES"); }, kOther},
      {"symlink loop, stat", [&] { fs.stat("LOOP.NES"); }, kOther},
      {"symlink loop opened as an existing file", [&] { fs.openExisting("LOOP.NES"); }, kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, failureOf(c.operation)) << c.what;
  ::alarm(0);
  // The opens above refuse the FIFO, but asking what it is succeeds.
  EXPECT_EQ(FileInfo::Kind::kOther, fs.stat("PIPE.NES").kind);
}

// The walk opens a name with no look-up: a link at the name is followed to
// the plain file it leads to, as every other open does, and a link to
// nothing is a missing file.
TEST_F(PosixFileSystemTest, AnExistingFileOpensThroughALinkToIt) {
  dir.writeText("REAL.NES", "image");
  stdfs::create_directory(dir / "ROMS");
  stdfs::create_symlink("REAL.NES", dir / "LINK.NES");
  stdfs::create_symlink("NOWHERE", dir / "DANGLING.NES");
  stdfs::create_symlink("ROMS", dir / "FOLDER.NES");
  auto file = fs.openExisting("link.nes");
  ASSERT_TRUE(file);
  EXPECT_EQ("image", contentOf(*file));
  // A missing target is answered with a null pointer, not with an FsError.
  EXPECT_EQ(nullptr, fs.openExisting("DANGLING.NES"));
  // The link is followed here as well, and the directory behind it is refused with the access
  // class.
  EXPECT_EQ(75, failureOf([&] { fs.openExisting("FOLDER.NES"); }));
  // Opening the dangling link must not have created its target.
  EXPECT_FALSE(dir.exists("NOWHERE"));
}

// The walk's open reads; it writes only through the same file, opened again
// for writing when it is asked to write: a file put in its place meanwhile
// is never written.
TEST_F(PosixFileSystemTest, AnExistingFileIsWrittenOnlyWhereItWasOpened) {
  dir.writeText("GAME.NES", "image");
  auto file = fs.openExisting("GAME.NES");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->writable());
  // Overwrites the first byte alone: "image" becomes "Image".
  file->writeAt(0, "I", 1);
  file->close();
  EXPECT_EQ("Image", readThrough(fs, "GAME.NES"));

  auto replaced = fs.openExisting("GAME.NES");
  dir.writeText("OTHER.NES", "other");
  // The name now belongs to another file, while the open object still holds the one it was opened
  // on.
  ASSERT_EQ(0, ::rename((dir / "OTHER.NES").c_str(), (dir / "GAME.NES").c_str()));
  EXPECT_FALSE(replaced->writable());
  EXPECT_EQ(75, failureOf([&] { replaced->writeAt(0, "!", 1); }));
  // Reading goes on with the file first opened, although no name leads to it any more.
  EXPECT_EQ("Image", contentOf(*replaced));
  replaced->close();
  EXPECT_EQ("other", readThrough(fs, "GAME.NES"));
}

TEST_F(PosixFileSystemTest, NoNewFileInADirectoryThatCannotBeWritten) {
  stdfs::create_directory(dir / "LOCKED");
  // The guard ends with the test body, before the fixture's dir, so the directory is writable
  // again when the tree is cleaned up.
  Unwritable guard(dir / "LOCKED");
  if (!guard.effective()) GTEST_SKIP() << "write access cannot be taken away here";
  EXPECT_EQ(75, failureOf([&] { fs.openForBytes("LOCKED\\NEW.NES"); }));
  EXPECT_EQ(75, failureOf([&] { fs.createExclusive("LOCKED\\~QUARVO.$$$"); }));
}

TEST_F(PosixFileSystemTest, CreationNeverGoesThroughAPlantedLink) {
  stdfs::create_directory(dir / "elsewhere");
  // The target does not exist: a plain creating open would follow the link and make the file in
  // the other directory.
  stdfs::create_symlink(dir / "elsewhere" / "target", dir / "~QUARVO.$$$");
  EXPECT_NE(0, failureOf([&] { fs.createExclusive("~QUARVO.$$$"); }));
  EXPECT_NE(0, failureOf([&] { fs.openForBytes("~quarvo.$$$"); }));
  EXPECT_FALSE(stdfs::exists(dir / "elsewhere" / "target"));
}

TEST_F(PosixFileSystemTest, ListingShowsLinksAsLinks) {
  dir.writeText("GAME.NES", "x");
  dir.writeText(".hidden.nes", "x");
  stdfs::create_directory(dir / "ROMS");
  stdfs::create_directory(dir / ".git");
  stdfs::create_directory_symlink("ROMS", dir / "LINKED");
  stdfs::create_symlink("NOWHERE", dir / "DANGLING");
  std::vector<std::tuple<std::string, bool, bool>> listed;
  for (const auto& e : fs.list("")) listed.emplace_back(e.name, e.isDirectory, e.isLink);
  // Sorted because the test does not rely on the order in which list gives the entries.
  std::sort(listed.begin(), listed.end());
  // The two names that begin with a dot are left out. A link to a directory has both flags, and a
  // link to nothing is still listed, as no directory.
  const std::vector<std::tuple<std::string, bool, bool>> expected = {
      {"DANGLING", false, true}, {"GAME.NES", false, false}, {"LINKED", true, true}, {"ROMS", true, false}};
  EXPECT_EQ(expected, listed);
}

TEST_F(PosixFileSystemTest, LengthsAndPositionsBeyond4GiBDoNotWrap) {
  // 5 GiB + 3 is 5368709123; cut to 32 bits it would read as 1073741827.
  constexpr std::uint64_t kSize = 5ull * 1024 * 1024 * 1024 + 3;
  {
    const int fd = ::open((dir / "HUGE.NES").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::ftruncate(fd, static_cast<off_t>(kSize)));  // sparse: no disk space used
    ::close(fd);
  }
  EXPECT_EQ(kSize, fs.stat("HUGE.NES").size);
  auto file = fs.openForBytes("HUGE.NES");
  EXPECT_EQ(kSize, file->length());
  // In 32 bits this position would wrap to 16, which is why offset 16 is read below: it must still
  // hold zeros.
  constexpr std::uint64_t kPast4GiB = (1ull << 32) + 16;
  file->writeAt(kPast4GiB, "NES\x1A", 4);
  char back[4] = {};
  EXPECT_EQ(4u, file->readAt(kPast4GiB, back, 4));
  EXPECT_EQ(0, std::memcmp(back, "NES\x1A", 4));
  ASSERT_EQ(4u, file->readAt(16, back, 4));
  EXPECT_EQ(std::string(4, '\0'), std::string(back, 4));  // holes read as zeros
  EXPECT_EQ(2u, file->readAt(kSize - 2, back, 4));  // short at the end
  // A write past the end extends the file: one byte at kSize + 10 makes the length kSize + 11.
  file->writeAt(kSize + 10, "x", 1);
  EXPECT_EQ(kSize + 11, file->length());
}

}  // namespace
}  // namespace quarvo::testing
