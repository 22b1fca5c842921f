/*
 * Runs the two DIR commands, listFiles and listDirectories, on temporary directory trees and
 * compares the listing file they write, byte for byte. The fixture's files() and directories() run
 * a command with the shared output name, and listing() reads the result back. A file listing stays
 * in one directory, while a directory listing walks down the tree. Names with awkward bytes must
 * come out marked so that each line can be used as a path again, and failures are checked by the
 * number in the FsError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/program_name.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "host/unreadable_directory.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr char kOutput[] = "~QUARVOF.$$$";

// The listing file as DIR must write it: every line ended by CR LF.
std::string linesOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

class DirCommandTest : public ::testing::Test {
 protected:
  std::string listing() const {
    const Bytes bytes = dir.read(kOutput);
    // Built from the byte range and not from a C string, because a marked name contains a NUL that
    // would cut the text short.
    return std::string(bytes.begin(), bytes.end());
  }
  void files(const std::string& directory, const std::string& pattern) {
    listFiles(fs, FileListingCommand{directory, pattern, kOutput});
  }
  void directories(const std::string& parent, const std::string& pattern) {
    listDirectories(fs, DirectoryListingCommand{parent, pattern, kOutput});
  }
  // Returns 0 if the command succeeds, so the callers' nonzero numbers also prove that it failed.
  // An exception of another type is not caught and fails the test.
  int failureOf(const std::function<void()>& command) {
    try {
      command();
    } catch (const FsError& error) {
      return error.number();
    }
    return 0;
  }

  TempDir dir;
  PosixFileSystem fs{PosixFileSystem::Options{dir.path().string(), {}}};
};

// Names are ordered and matched without regard to case. "*.*" also takes names without a dot, "*."
// takes only those, and "?.nes" leaves out Dir.nes because ? stands for one character. The hidden
// file appears in none of the lists, and z.nes shows that subdirectories are not entered.
TEST_F(DirCommandTest, FileListingsHoldTheMatchingNamesInNameOrder) {
  for (const char* name : {"roms/b.nes", "roms/A.NES", "roms/c.Nes", "roms/readme", "roms/notes.txt",
                           "roms/.hidden.nes", "roms/sub/z.nes", "roms/Dir.nes/x"}) {
    dir.writeText(name, "x");
  }
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.NES", {"A.NES", "b.nes", "c.Nes", "Dir.nes"}},  // a directory is listed like a file
      {"*.*", {"A.NES", "b.nes", "c.Nes", "Dir.nes", "notes.txt", "readme", "sub"}},
      {"?.nes", {"A.NES", "b.nes", "c.Nes"}},
      {"*.", {"readme", "sub"}},
      {"X*.NES", {}},  // nothing: an empty file
  };
  for (const auto& c : cases) {
    files("ROMS\\", c.pattern);
    EXPECT_EQ(linesOf(c.names), listing()) << c.pattern;
  }
}

// Every name is listed, whatever its bytes: those that a path would read
// otherwise, or that would end its line, behind their mark (a NUL), so that
// the line names the entry exactly and stays one line.
TEST_F(DirCommandTest, EveryNameIsListedWithTheBytesThatAPathWouldReadOtherwiseMarked) {
  for (const char* name : {"a\rb.nes", "a\nb.nes", "a\\b.nes", "a:b.nes", "a b.nes", "a+b&c>d.nes"}) {
    dir.writeText(std::string("roms/") + name, "x");
  }
  files("ROMS\\", "*.NES");
  const std::string mark(1, '\0');
  // The order follows the bytes of the names on disk: LF, CR, blank, plus, colon, backslash.
  // Sorting the marked text instead would move the colon and backslash names to the front, since
  // the mark is a NUL.
  EXPECT_EQ(linesOf({"a" + mark + "\nb.nes", "a" + mark + "\rb.nes", "a b.nes", "a+b&c>d.nes", "a" + mark + ":b.nes",
                     "a" + mark + "\\b.nes"}),
            listing());
}

// The output name matches the pattern, so the listing must contain itself. The stale lines must be
// gone too, which shows that an existing listing is replaced and not appended to.
TEST_F(DirCommandTest, TheListingIsMadeBeforeTheDirectoryIsRead) {
  dir.writeText("GAME.$$$", "x");
  dir.writeText(kOutput, "STALE\r\nLINES\r\nFROM BEFORE\r\n");
  files("", "*.$$$");
  EXPECT_EQ(linesOf({"GAME.$$$", kOutput}), listing());
}

TEST_F(DirCommandTest, DirectoryListingsGoDownEveryDirectoryInNameOrder) {
  for (const char* path : {"roms/A1/A5", "roms/a2", "roms/B/A3/A4", "roms/.hidden/A6", "roms/.hidden/x"}) {
    stdfs::create_directories(dir / path);
  }
  dir.writeText("roms/AX", "a file, not a directory");
  stdfs::create_directory_symlink("B", dir / "roms/A7");      // listed, never entered
  stdfs::create_directory_symlink(".", dir / "roms/B/LOOP");  // would loop if entered
  directories("ROMS", "A?");
  // A directory's own matches all come before anything below it: A1, a2 and A7 first, then A5
  // inside A1, then the matches under B. B does not match the pattern but is still entered. The
  // file AX and everything under .hidden stay out.
  EXPECT_EQ(linesOf({"ROMS\\A1", "ROMS\\a2", "ROMS\\A7", "ROMS\\A1\\A5", "ROMS\\B\\A3", "ROMS\\B\\A3\\A4"}),
            listing());
}

TEST_F(DirCommandTest, DirectoryPathsStartWithTheParentAsGiven) {
  stdfs::create_directories(dir / "roms/A1");
  std::string absolute = (dir / "roms").string();
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  // This file system starts in roms, so an empty parent and a bare "C:" both mean that directory,
  // and the listing is written there too. These two parents get no backslash before the name, as
  // "C:\A1" would be a different path from "C:A1".
  PosixFileSystem inRoms({(dir / "roms").string(), {}});
  const struct {
    std::string parent;
    std::string line;
  } cases[] = {
      {"", "A1"},
      {"C:", "C:A1"},
      {absolute, absolute + "\\A1"},
      {"C:" + absolute, "C:" + absolute + "\\A1"},
  };
  for (const auto& c : cases) {
    listDirectories(inRoms, DirectoryListingCommand{c.parent, "A?", kOutput});
    const Bytes bytes = dir.read(std::string("roms/") + kOutput);
    EXPECT_EQ(c.line + "\r\n", std::string(bytes.begin(), bytes.end())) << c.parent;
  }
}

// So is every directory, and its path is one the walk can take: each byte
// of a name that a path would read otherwise behind its mark.
TEST_F(DirCommandTest, EveryDirectoryIsListedWhateverItsName) {
  // Each name is two bytes long so that "A?" matches it, and the list is in byte order, from tab
  // (9) to backslash (92). The expected lines rely on that order.
  const std::vector<std::string> names = {"A\t", "A\n", "A\r", "A*", "A1", "A:", "A?", "A\\"};  // in name order
  for (const std::string& name : names) stdfs::create_directories(dir / "roms" / name / "A2");
  directories("ROMS", "A?");
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back("ROMS\\" + programNameOf(name));
  // A second loop is needed because all the matches directly under ROMS are listed before the A2
  // inside each of them.
  for (const std::string& name : names) expected.push_back("ROMS\\" + programNameOf(name) + "\\A2");
  EXPECT_EQ(linesOf(expected), listing());
  // Each line leads back to its directory.
  for (const std::string& name : names) {
    EXPECT_EQ(FileInfo::Kind::kDirectory, fs.stat("ROMS\\" + programNameOf(name) + "\\A2").kind) << name;
  }
}

// A parent that is missing, is a file or has a wildcard in it is not an error here: the listing is
// made and stays empty. The stale text written before each round proves that the old content is
// cleared.
TEST_F(DirCommandTest, NoMatchingDirectoryGivesAnEmptyListing) {
  stdfs::create_directories(dir / "roms/B1");
  dir.writeText("FILE", "x");
  for (const char* parent : {"ROMS", "R*", "NOSUCH", "NOSUCH\\DEEPER", "FILE"}) {
    dir.writeText(kOutput, "stale");
    directories(parent, "A?");
    EXPECT_EQ("", listing()) << parent;
  }
}

TEST_F(DirCommandTest, ADirectoryThatCannotBeReadFailsTheCommand) {
  stdfs::create_directories(dir / "roms/A1");
  stdfs::create_directories(dir / "roms/SECRET/A2");
  UnreadableDirectories secret(dir, {"roms/SECRET"});
  if (!secret.effective()) GTEST_SKIP() << "read access cannot be taken away here";
  // SECRET does not match the pattern itself, but the walk has to enter it to look for matches.
  // Being unable to do so must fail the command, as a shortened listing would look complete.
  EXPECT_EQ(255, failureOf([&] { directories("ROMS", "A?"); }));
  EXPECT_EQ(255, failureOf([&] { files("ROMS\\SECRET\\", "*.NES"); }));
}

TEST_F(DirCommandTest, AMissingDirectoryOrAnUnwritableListingFail) {
  // A file listing of a missing directory fails, whereas a directory listing of a missing parent
  // is merely empty.
  EXPECT_EQ(76, failureOf([&] { files("NOSUCH\\", "*.NES"); }));
  // Clears away any listing the failed command left, so that a directory can take its name. With a
  // directory there, neither command can create its output.
  stdfs::remove(dir / kOutput);
  stdfs::create_directory(dir / kOutput);
  EXPECT_EQ(255, failureOf([&] { files("", "*.NES"); }));
  EXPECT_EQ(255, failureOf([&] { directories("", "A?"); }));
}

}  // namespace
}  // namespace quarvo::testing
