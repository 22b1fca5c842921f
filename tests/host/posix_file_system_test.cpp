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

#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

std::string contentOf(File& file) {
  std::string text(static_cast<std::size_t>(file.length()), '\0');
  text.resize(file.readAt(0, text.data(), text.size()));
  return text;
}

std::string readThrough(FileSystem& fs, const std::string& name) {
  auto file = fs.openForReading(name);
  return contentOf(*file);
}

// The file system's answer: the number of the FsError's class, 0 for none.
int failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const FsError& error) {
    return error.number();
  }
  return 0;
}

// Takes write access from a file or directory for the rest of a scope; as
// root (who writes everywhere) through the immutable flag.
class Unwritable {
 public:
  explicit Unwritable(const stdfs::path& path) : path_(path) {
    if (::geteuid() == 0) {
      immutable_ = setImmutable(true);
      effective_ = immutable_;
    } else {
      ::chmod(path_.c_str(), stdfs::is_directory(path_) ? 0555 : 0444);
      effective_ = true;
    }
  }
  ~Unwritable() {
    if (immutable_) setImmutable(false);
    ::chmod(path_.c_str(), 0755);
  }
  bool effective() const { return effective_; }

 private:
  bool setImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  stdfs::path path_;
  bool immutable_ = false;
  bool effective_ = false;
};

class PosixFileSystemTest : public ::testing::Test {
 protected:
  TempDir dir;
  PosixFileSystem posix{PosixFileSystem::Options{dir.path().string(), {}}};
  FileSystem& fs = posix;  // the interface, as the program uses it
};

TEST_F(PosixFileSystemTest, FindsExistingNamesWhateverTheirCase) {
  dir.writeText("Game.Nes", "game");
  dir.writeText("Roms/Sub Dir/x.nes", "deep");
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"GAME.NES", "game"},
      {"game.nes", "game"},
      {"ROMS\\SUB DIR\\X.NES", "deep"},
      {"roms/sub dir/X.nes", "deep"},
      {"ROMS\\\\SUB DIR\\.\\X.NES", "deep"},
      {".\\ROMS\\SUB DIR\\..\\SUB DIR\\X.NES", "deep"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.content, readThrough(fs, c.name)) << c.name;
}

TEST_F(PosixFileSystemTest, ExactNameFirstThenTheFirstCaseVariantInByteOrder) {
  dir.writeText("game.nes", "lower");
  dir.writeText("GAME.NES", "upper");
  dir.writeText("Game.nes", "mixed");
  EXPECT_EQ("lower", readThrough(fs, "game.nes"));
  EXPECT_EQ("upper", readThrough(fs, "GAME.NES"));
  EXPECT_EQ("mixed", readThrough(fs, "Game.nes"));
  EXPECT_EQ("upper", readThrough(fs, "GAME.nes"));  // no exact name: "GAME.NES" < "Game.nes" < "game.nes"
  EXPECT_EQ("GAME.NES", fs.onDiskName("gAME.NES"));
}

TEST_F(PosixFileSystemTest, FindsNamesFromTheRootWhateverTheirCase) {
  dir.writeText("Sub/Game.nes", "rooted");
  std::string absolute = dir.path().string() + "/SUB/GAME.NES";
  std::transform(absolute.begin(), absolute.end(), absolute.begin(), [](char c) {
    return c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  EXPECT_EQ("rooted", readThrough(fs, absolute));
  EXPECT_EQ("rooted", readThrough(fs, "C:" + absolute));
}

TEST_F(PosixFileSystemTest, NewFilesGetTheNameAsSpeltAndReplacedTargetsKeepTheirs) {
  dir.writeText("roms/game.nes", "old");
  fs.createExclusive("ROMS\\New Part.Hdr")->close();
  auto temporary = fs.createExclusive("ROMS\\~QUARVO.$$$");
  temporary->writeAt(0, "new", 3);
  temporary->close();
  fs.rename("ROMS\\~QUARVO.$$$", "ROMS\\GAME.NES");
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(dir / "roms")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"New Part.Hdr", "game.nes"}), names);
  EXPECT_EQ("new", readThrough(fs, "ROMS\\GAME.NES"));
}

TEST_F(PosixFileSystemTest, DrivesAreTheRootTheirVariableNamesOrTheCurrentDirectory) {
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
  PosixFileSystem fromEnvironment(PosixFileSystem::optionsFromEnvironment(dir.path().string()));
  ::unsetenv("QUARVO_DRIVE_Q");
  EXPECT_EQ("drive q", readThrough(fromEnvironment, "Q:\\GAME.NES"));
}

TEST_F(PosixFileSystemTest, EachFailureHasItsClass) {
  dir.writeText("GAME.NES", "image");
  stdfs::create_directory(dir / "ROMS");
  ASSERT_EQ(0, ::mkfifo((dir / "PIPE.NES").c_str(), 0644));
  stdfs::create_symlink("LOOP.NES", dir / "LOOP.NES");
  ::alarm(20);  // a FIFO that blocked would end the test here
  constexpr int kBadFileName = 64, kAccess = 75, kPathNotFound = 76, kOther = 255, kNone = 0;
  const struct {
    const char* what;
    std::function<void()> operation;
    int expected;
  } cases[] = {
      {"star", [&] { fs.openForBytes("A*.NES"); }, kBadFileName},
      {"question mark", [&] { fs.stat("A?.NES"); }, kBadFileName},
      {"control character", [&] { fs.createExclusive("TAB\tNAME.NES"); }, kBadFileName},
      {"DEL", [&] { fs.createExclusive("DEL\x7F.NES"); }, kBadFileName},
      {"colon inside", [&] { fs.stat("ROMS\\A:B"); }, kBadFileName},
      {"missing directory", [&] { fs.openForBytes("NOSUCH\\GAME.NES"); }, kPathNotFound},
      {"missing directory, stat", [&] { fs.stat("NOSUCH\\GAME.NES"); }, kPathNotFound},
      {"file as directory", [&] { fs.openForBytes("GAME.NES\\X.NES"); }, kPathNotFound},
      {"list a missing directory", [&] { fs.list("NOSUCH"); }, kPathNotFound},
      {"directory as file", [&] { fs.openForBytes("ROMS"); }, kAccess},
      {"directory read as file", [&] { fs.openForReading("roms"); }, kAccess},
      {"FIFO as file", [&] { fs.openForBytes("PIPE.NES"); }, kAccess},
      {"FIFO read as file", [&] { fs.openForReading("PIPE.NES"); }, kAccess},
      {"delete a directory", [&] { fs.remove("ROMS"); }, kAccess},
      {"write to a file opened for reading", [&] { fs.openForReading("GAME.NES")->writeAt(0, "x", 1); }, kAccess},
      {"read a missing file", [&] { fs.openForReading("MISSING.NES"); }, kOther},
      {"delete a missing file", [&] { fs.remove("MISSING.NES"); }, kOther},
      {"symlink loop", [&] { fs.openForBytes("LOOP.NES"); }, kOther},
      {"symlink loop, stat", [&] { fs.stat("LOOP.NES"); }, kOther},
      {"create over an existing file", [&] { fs.createExclusive("game.nes"); }, kOther},
      {"missing file is created", [&] { fs.openForBytes("NEW.NES"); }, kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, failureOf(c.operation)) << c.what;
  ::alarm(0);
  EXPECT_EQ(FileInfo::Kind::kOther, fs.stat("PIPE.NES").kind);
  EXPECT_EQ(FileInfo::Kind::kMissing, fs.stat("MISSING.NES").kind);
  EXPECT_FALSE(dir.exists("MISSING.NES"));
  EXPECT_EQ(0u, fs.stat("NEW.NES").size);
}

TEST_F(PosixFileSystemTest, AFileThatCannotBeWrittenOpensForReadingAndRefusesWrites) {
  dir.writeText("GAME.NES", "image");
  Unwritable guard(dir / "GAME.NES");
  if (!guard.effective()) GTEST_SKIP() << "write access cannot be taken away here";
  auto file = fs.openForBytes("GAME.NES");
  EXPECT_FALSE(file->writable());
  EXPECT_EQ("image", contentOf(*file));
  EXPECT_EQ(75, failureOf([&] { file->writeAt(5, "!", 1); }));
  file->close();
  EXPECT_EQ("image", readThrough(fs, "GAME.NES"));
}

TEST_F(PosixFileSystemTest, NoNewFileInADirectoryThatCannotBeWritten) {
  stdfs::create_directory(dir / "LOCKED");
  Unwritable guard(dir / "LOCKED");
  if (!guard.effective()) GTEST_SKIP() << "write access cannot be taken away here";
  EXPECT_EQ(75, failureOf([&] { fs.openForBytes("LOCKED\\NEW.NES"); }));
  EXPECT_EQ(75, failureOf([&] { fs.createExclusive("LOCKED\\~QUARVO.$$$"); }));
}

TEST_F(PosixFileSystemTest, CreationNeverGoesThroughAPlantedLink) {
  stdfs::create_directory(dir / "elsewhere");
  stdfs::create_symlink(dir / "elsewhere" / "target", dir / "~QUARVO.$$$");
  EXPECT_NE(0, failureOf([&] { fs.createExclusive("~QUARVO.$$$"); }));
  EXPECT_NE(0, failureOf([&] { fs.openForBytes("~quarvo.$$$"); }));
  EXPECT_FALSE(stdfs::exists(dir / "elsewhere" / "target"));
}

TEST_F(PosixFileSystemTest, CreatedFilesGetExactlyTheModeAskedFor) {
  const mode_t previous = ::umask(077);
  fs.createExclusive("NEW.NES", 0664)->close();
  ::umask(previous);
  EXPECT_EQ(0664u, fs.stat("NEW.NES").permissions);
}

TEST_F(PosixFileSystemTest, NamesAreTheirBytesBothWays) {
  const std::string ete = "\xC3\xA9t\xC3\xA9.nes";  // "été.nes" in UTF-8
  dir.writeText(ete, "summer");
  const std::vector<DirectoryEntry> entries = fs.list("");
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(ete, entries[0].name);
  EXPECT_EQ("summer", readThrough(fs, "\xC3\xA9T\xC3\xA9.NES"));  // only ASCII letters fold
  EXPECT_EQ(ete, fs.onDiskName("\xC3\xA9T\xC3\xA9.NES"));
  fs.createExclusive("\xC3\xA9T\xC3\xA9.HDR")->close();
  EXPECT_TRUE(dir.exists("\xC3\xA9T\xC3\xA9.HDR"));
}

TEST_F(PosixFileSystemTest, NamesThatCP437CannotShowKeepTheirBytesAndStillOpen) {
  const std::string notUtf8 = "caf\xE9.nes";                  // Latin-1
  const std::string notInCp437 = "\xE6\x97\xA5\xE6\x9C\xAC.nes";  // two CJK characters
  dir.writeText(notUtf8, "latin");
  dir.writeText(notInCp437, "cjk");
  std::vector<std::string> listed;
  for (const auto& entry : fs.list("")) listed.push_back(entry.name);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ((std::vector<std::string>{notUtf8, notInCp437}), listed);
  EXPECT_EQ("latin", readThrough(fs, "CAF\xE9.NES"));
  EXPECT_EQ("cjk", readThrough(fs, "\xE6\x97\xA5\xE6\x9C\xAC.NES"));
}

TEST_F(PosixFileSystemTest, ListingShowsKindsAndLeavesOutHiddenEntries) {
  dir.writeText("GAME.NES", "x");
  dir.writeText(".hidden.nes", "x");
  stdfs::create_directory(dir / "ROMS");
  stdfs::create_directory(dir / ".git");
  stdfs::create_directory_symlink("ROMS", dir / "LINKED");
  stdfs::create_symlink("NOWHERE", dir / "DANGLING");
  std::vector<std::tuple<std::string, bool, bool>> listed;
  for (const auto& e : fs.list("")) listed.emplace_back(e.name, e.isDirectory, e.isLink);
  std::sort(listed.begin(), listed.end());
  const std::vector<std::tuple<std::string, bool, bool>> expected = {
      {"DANGLING", false, true}, {"GAME.NES", false, false}, {"LINKED", true, true}, {"ROMS", true, false}};
  EXPECT_EQ(expected, listed);
}

TEST_F(PosixFileSystemTest, LengthsAndPositionsBeyond4GiBDoNotWrap) {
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
  constexpr std::uint64_t kPast4GiB = (1ull << 32) + 16;
  file->writeAt(kPast4GiB, "NES\x1A", 4);
  char back[4] = {};
  EXPECT_EQ(4u, file->readAt(kPast4GiB, back, 4));
  EXPECT_EQ(0, std::memcmp(back, "NES\x1A", 4));
  ASSERT_EQ(4u, file->readAt(16, back, 4));
  EXPECT_EQ(std::string(4, '\0'), std::string(back, 4));  // holes read as zeros
  EXPECT_EQ(2u, file->readAt(kSize - 2, back, 4));  // short at the end
  file->writeAt(kSize + 10, "x", 1);
  EXPECT_EQ(kSize + 11, file->length());
}

TEST_F(PosixFileSystemTest, HardLinksGiveASecondName) {
  dir.writeText("GAME.NES", "image");
  ASSERT_TRUE(fs.link("game.nes", "GAME.BAK"));
  fs.remove("GAME.NES");
  EXPECT_EQ("image", readThrough(fs, "GAME.BAK"));
}

}  // namespace
}  // namespace quarvo::testing
