// What every file system the program runs on does alike: the host's and the
// one in memory that the tests use run the same tests, so the double finds,
// fails and links as the program finds, fails and links on a disk. What only
// one of them has (links and FIFOs on the host; the log, failures on request
// and one tree for all drives in memory) is tested beside it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/dos_name_cases.h"
#include "host/posix_file_system.h"
#include "host/unwritable.h"
#include "support/memory_file_system.h"
#include "support/quarvo_run.h"
#include "support/file_text.h"

namespace quarvo::testing {
namespace {

// A file system under test, and the test's own hands on it: exact names,
// "/" between them, no look-up, no log.
class PosixBackend {
 public:
  static constexpr const char* kName = "Posix";
  FileSystem& fs() { return posix_; }
  // Tests plant "Roms/Sub Dir/x.nes" without making its directories first, so planting must make
  // missing parents in both backends.
  void plant(const std::string& path, const std::string& text) { dir_.writeText(path, text); }
  void makeDirectory(const std::string& path) { std::filesystem::create_directories(dir_ / path); }
  std::string read(const std::string& path) const {
    const Bytes bytes = dir_.read(path);
    return std::string(bytes.begin(), bytes.end());
  }
  bool exists(const std::string& path) const { return dir_.exists(path); }
  // The names in a directory, hidden ones too, sorted by bytes.
  std::vector<std::string> names(const std::string& directory = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / directory)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::uint32_t permissions(const std::string& path) const {
    struct stat st {};
    // The mask keeps the permission, set-id and sticky bits and drops the file type. A failed stat
    // gives 0, the same as a file with no permissions at all.
    return ::stat((dir_ / path).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  // Takes write access from a file for the rest of the test; false when
  // that cannot be done here.
  bool takeWriteAccess(const std::string& path) {
    // The guard is kept in the vector because its effect has to outlast this call; effective()
    // then tells whether the file is really unwritable now.
    unwritable_.push_back(std::make_unique<Unwritable>(dir_ / path));
    return unwritable_.back()->effective();
  }

 private:
  // Must stay the first member: posix_ takes its root from this directory, and members are
  // destroyed in reverse order, so the guards in unwritable_ go before the directory does.
  TempDir dir_;
  PosixFileSystem posix_{PosixFileSystem::Options{dir_.path().string(), {}}};
  std::vector<std::unique_ptr<Unwritable>> unwritable_;
};

// Has the same members as PosixBackend, with no common base class: the typed tests use them by
// name, so a member added for a test is needed in both classes.
class MemoryBackend {
 public:
  static constexpr const char* kName = "Memory";
  FileSystem& fs() { return memory_; }
  void plant(const std::string& path, const std::string& text) { memory_.writeText(path, text); }
  void makeDirectory(const std::string& path) { memory_.makeDirectory(path); }
  std::string read(const std::string& path) const {
    const Bytes bytes = memory_.read(path);
    return std::string(bytes.begin(), bytes.end());
  }
  bool exists(const std::string& path) const { return memory_.exists(path); }
  std::vector<std::string> names(const std::string& directory = "") const { return memory_.names(directory); }
  std::uint32_t permissions(const std::string& path) const { return memory_.permissionsOf(path); }
  bool takeWriteAccess(const std::string& path) {
    // Read permission stays, since the test goes on to read the file. The mode alone is enough in
    // memory, hence the unconditional true.
    memory_.setPermissions(path, 0444);
    return true;
  }

 private:
  MemoryFileSystem memory_;
};

// The number of the FsError's class, 0 for none.
int failureOf(const std::function<void()>& operation) {
  // Only FsError is turned into a number; another exception passes through and fails the test that
  // called.
  try {
    operation();
  } catch (const FsError& error) {
    return error.number();
  }
  return 0;
}

// Written out as plain numbers, so the tests pin the values of error.number() and not just the
// class names. kNone has to equal what failureOf() returns when nothing was thrown.
constexpr int kBadFileName = 64, kAccess = 75, kPathNotFound = 76, kOther = 255, kNone = 0;

// GoogleTest builds a new fixture for each test, so each one starts with an empty tree. The test
// bodies need this-> to reach the members, because the base class depends on the template
// parameter.
template <typename Backend>
class FileSystemContract : public ::testing::Test {
 protected:
  Backend backend;
  // Bound to the backend above, which therefore has to be declared first.
  FileSystem& fs = backend.fs();  // the interface, as the program uses it
};

// GoogleTest calls GetName for each type in the list, so the suites end in Posix and Memory
// instead of 0 and 1.
struct BackendName {
  template <typename Backend>
  static std::string GetName(int) {
    return Backend::kName;
  }
};

using Backends = ::testing::Types<PosixBackend, MemoryBackend>;
TYPED_TEST_SUITE(FileSystemContract, Backends, BackendName);

// Directories on the way are matched like the last name, with either separator. Doubled separators
// and "." change nothing, and ".." steps back, so "SUB DIR\..\SUB DIR" ends where it began.
TYPED_TEST(FileSystemContract, FindsExistingNamesWhateverTheirCase) {
  this->backend.plant("Game.Nes", "game");
  this->backend.plant("Roms/Sub Dir/x.nes", "deep");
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
  for (const auto& c : cases) EXPECT_EQ(c.content, readThrough(this->fs, c.name)) << c.name;
}

TYPED_TEST(FileSystemContract, FindsEveryNameByTheRules) {
  for (const LookUpCase& c : kLookUps) {
    SCOPED_TRACE(c.what);
    // A backend of its own for each row: names left from an earlier row could answer a look-up
    // that should find nothing.
    TypeParam backend;
    // Each file holds its own name, so reading it back shows which of several case variants was
    // opened.
    for (const std::string& name : c.names) backend.plant(name, name);
    FileSystem& fs = backend.fs();
    // onDiskName() gives the name found, or the name as asked when none is.
    EXPECT_EQ(c.found.value_or(c.wanted), fs.onDiskName(c.wanted));
    // stat() must report a missing name as a kind and not throw, as long as its directory exists.
    EXPECT_EQ(c.found ? FileInfo::Kind::kRegular : FileInfo::Kind::kMissing, fs.stat(c.wanted).kind);
    if (c.found) {
      EXPECT_EQ(*c.found, readThrough(fs, c.wanted));
    }
  }
}

TYPED_TEST(FileSystemContract, ExactNameFirstThenTheFirstCaseVariantInByteOrder) {
  this->backend.plant("game.nes", "lower");
  this->backend.plant("GAME.NES", "upper");
  this->backend.plant("Game.nes", "mixed");
  this->backend.makeDirectory("ROMS");
  EXPECT_EQ("lower", readThrough(this->fs, "game.nes"));
  EXPECT_EQ("upper", readThrough(this->fs, "GAME.NES"));
  EXPECT_EQ("mixed", readThrough(this->fs, "Game.nes"));
  EXPECT_EQ("upper", readThrough(this->fs, "GAME.nes"));  // no exact name: "GAME.NES" < "Game.nes" < "game.nes"
  // "gAME.NES" matches no entry exactly, so of the three variants the first in byte order answers.
  EXPECT_EQ("GAME.NES", this->fs.onDiskName("gAME.NES"));
  EXPECT_EQ("ROMS\\NEW.NES", this->fs.onDiskName("ROMS\\NEW.NES")) << "a missing name stays as asked";
}

TYPED_TEST(FileSystemContract, ANameEndingInADotFindsTheNameWithoutExtension) {
  this->backend.plant("rom", "bare");
  this->backend.plant("both", "bare");
  this->backend.plant("both.", "dotted");
  // Two rules in a row: nothing is called "ROM." in any case, so the dot goes, and "ROM" then
  // finds "rom" by its case variant.
  EXPECT_EQ("bare", readThrough(this->fs, "ROM."));
  // The bare "both" is there too, but the name with the dot is looked for first.
  EXPECT_EQ("dotted", readThrough(this->fs, "both."));
  EXPECT_EQ("rom", this->fs.onDiskName("rom."));
  EXPECT_EQ(FileInfo::Kind::kMissing, this->fs.stat("none.").kind);
}

TYPED_TEST(FileSystemContract, NewFilesGetTheNameAsSpeltAndReplacedTargetsKeepTheirs) {
  this->backend.plant("roms/game.nes", "old");
  // The directory is found as "roms" whatever the case asked, while the new entry keeps "New
  // Part.Hdr" letter for letter.
  this->fs.createExclusive("ROMS\\New Part.Hdr")->close();
  writeThrough(this->fs, "ROMS\\~QUARVO.$$$", "new");
  // The target is looked up like any other name and finds "game.nes". That spelling survives the
  // replacement, and no second entry "GAME.NES" appears beside it.
  this->fs.rename("ROMS\\~QUARVO.$$$", "ROMS\\GAME.NES");
  EXPECT_EQ((std::vector<std::string>{"New Part.Hdr", "game.nes"}), this->backend.names("roms"));
  EXPECT_EQ("new", readThrough(this->fs, "ROMS\\GAME.NES"));
  // Opening a missing name for bytes creates it, with the spelling given, in the directory found
  // without regard to case.
  this->fs.openForBytes("roms\\Fresh.Nes")->close();
  EXPECT_TRUE(this->backend.exists("roms/Fresh.Nes"));
}

TYPED_TEST(FileSystemContract, EachFailureHasItsClass) {
  FileSystem& fs = this->fs;
  this->backend.plant("GAME.NES", "image");
  this->backend.makeDirectory("ROMS");
  // The rows run in order on one shared tree, so a row that succeeded by mistake could change what
  // later rows see. The last row is meant to succeed and leaves NEW.NES for the checks after the
  // loop.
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
      {"missing directory, create", [&] { fs.createExclusive("NOSUCH\\GAME.NES"); }, kPathNotFound},
      {"missing directory, open existing", [&] { fs.openExisting("NOSUCH\\GAME.NES"); }, kPathNotFound},
      {"file as directory", [&] { fs.openForBytes("GAME.NES\\X.NES"); }, kPathNotFound},
      {"list a missing directory", [&] { fs.list("NOSUCH"); }, kPathNotFound},
      {"list a file", [&] { fs.list("GAME.NES"); }, kPathNotFound},
      {"sync a missing directory", [&] { fs.syncDirectoryOf("NOSUCH\\GAME.NES"); }, kPathNotFound},
      {"directory as file", [&] { fs.openForBytes("ROMS"); }, kAccess},
      {"directory read as file", [&] { fs.openForReading("roms"); }, kAccess},
      {"directory opened as an existing file", [&] { fs.openExisting("roms"); }, kAccess},
      {"the current directory opened as a file", [&] { fs.openExisting("."); }, kAccess},
      {"delete a directory", [&] { fs.remove("ROMS"); }, kAccess},
      {"rename over a directory", [&] { fs.rename("GAME.NES", "ROMS"); }, kAccess},
      {"write to a file opened for reading", [&] { fs.openForReading("GAME.NES")->writeAt(0, "x", 1); }, kAccess},
      {"read a missing file", [&] { fs.openForReading("MISSING.NES"); }, kOther},
      {"delete a missing file", [&] { fs.remove("MISSING.NES"); }, kOther},
      {"rename a missing file", [&] { fs.rename("MISSING.NES", "OTHER.NES"); }, kOther},
      {"link a missing file", [&] { fs.link("MISSING.NES", "OTHER.NES"); }, kOther},
      {"link onto an existing name", [&] { fs.link("GAME.NES", "game.nes"); }, kOther},
      {"create over an existing file", [&] { fs.createExclusive("game.nes"); }, kOther},
      {"read a closed file",
       [&] {
         auto file = fs.openForBytes("GAME.NES");
         // Reading after close() has to throw; a count of 0 would look like the end of the file.
         file->close();
         char byte = 0;
         file->readAt(0, &byte, 1);
       },
       kOther},
      {"missing file is created", [&] { fs.openForBytes("NEW.NES"); }, kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, failureOf(c.operation)) << c.what;
  EXPECT_EQ(FileInfo::Kind::kMissing, fs.stat("MISSING.NES").kind);
  // The failed read, deletion, rename and link of this name must not have created it.
  EXPECT_FALSE(this->backend.exists("MISSING.NES"));
  EXPECT_EQ(0u, fs.stat("NEW.NES").size);
  EXPECT_EQ(FileInfo::Kind::kDirectory, fs.stat("roms").kind);
  // GAME.NES was the target or source of several refused operations: a write, a rename, a link and
  // a create. Its bytes must have come through them all.
  EXPECT_EQ("image", this->backend.read("GAME.NES"));
}

// The walk's open: an existing file at once, nothing for a missing name,
// and no file made.
TYPED_TEST(FileSystemContract, AnExistingFileOpensByTheRulesAndAMissingOneIsNothing) {
  this->backend.plant("Game.nes", "image");
  this->backend.plant("BARE", "bare");
  this->backend.plant("EMPTY.NES", "");
  const struct {
    const char* name;
    // nullopt means no file was opened, while "" is an empty file that does open; the two must not
    // be confused.
    std::optional<std::string> content;
  } cases[] = {
      {"Game.nes", "image"},
      {"GAME.NES", "image"},
      {"bare.", "bare"},
      {"EMPTY.NES", ""},
      {"MISSING.NES", std::nullopt},
      {"MISSING.", std::nullopt},
  };
  for (const auto& c : cases) {
    std::unique_ptr<File> file = this->fs.openExisting(c.name);
    // An ASSERT, because after a mismatch the lines below could use a null pointer.
    ASSERT_EQ(c.content.has_value(), file != nullptr) << c.name;
    if (!file) continue;
    EXPECT_TRUE(file->writable()) << c.name;
    EXPECT_EQ(*c.content, contentOf(*file)) << c.name;
    file->close();
  }
  EXPECT_EQ((std::vector<std::string>{"BARE", "EMPTY.NES", "Game.nes"}), this->backend.names());
}

TYPED_TEST(FileSystemContract, AFileThatCannotBeWrittenOpensForReadingAndRefusesWrites) {
  this->backend.plant("GAME.NES", "image");
  // Skipped, not failed, where the file stays writable in spite of the attempt; the checks below
  // would mean nothing then.
  if (!this->backend.takeWriteAccess("GAME.NES")) GTEST_SKIP() << "write access cannot be taken away here";
  // Both ways of opening have to fall back to reading alone instead of failing with an access
  // error.
  for (const bool existing : {false, true}) {
    auto file = existing ? this->fs.openExisting("GAME.NES") : this->fs.openForBytes("GAME.NES");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->writable());
    EXPECT_EQ("image", contentOf(*file));
    // Offset 5 is the end of "image", so even adding to the file is refused, not only overwriting.
    EXPECT_EQ(kAccess, failureOf([&] { file->writeAt(5, "!", 1); }));
    file->close();
  }
  EXPECT_EQ("image", readThrough(this->fs, "GAME.NES"));
}

TYPED_TEST(FileSystemContract, CreatedFilesGetExactlyTheModeAskedFor) {
  // With this mask a plain create would cut 0664 down to 0600, so the test passes only if the mode
  // is set regardless of the mask. The mask belongs to the whole process and is put back straight
  // after the create.
  const mode_t previous = ::umask(077);
  this->fs.createExclusive("NEW.NES", 0664)->close();
  ::umask(previous);
  EXPECT_EQ(0664u, this->fs.stat("NEW.NES").permissions);
  // Asked of the backend as well, so that a wrong answer from stat() cannot hide a wrong mode.
  EXPECT_EQ(0664u, this->backend.permissions("NEW.NES"));
  auto unwritable = this->fs.createExclusive("LOCKED.NES", 0444);
  unwritable->writeAt(0, "ok", 2);  // the creator may write all the same
  unwritable->close();
  EXPECT_EQ("ok", this->backend.read("LOCKED.NES"));
}

TYPED_TEST(FileSystemContract, ListingShowsKindsAndLeavesOutHiddenEntries) {
  this->backend.plant("GAME.NES", "x");
  this->backend.plant(".hidden.nes", "x");
  this->backend.makeDirectory("ROMS");
  this->backend.makeDirectory(".git");
  this->backend.plant("ROMS/INNER.NES", "x");
  std::vector<std::tuple<std::string, bool, bool>> listed;
  for (const auto& e : this->fs.list("")) listed.emplace_back(e.name, e.isDirectory, e.isLink);
  // The order of list() is not part of the contract, so the entries are sorted before they are
  // compared.
  std::sort(listed.begin(), listed.end());
  const std::vector<std::tuple<std::string, bool, bool>> expected = {{"GAME.NES", false, false},
                                                                     {"ROMS", true, false}};
  EXPECT_EQ(expected, listed);
  // A trailing separator and another case still name the directory. The size is asserted first
  // because the next line takes element 0.
  ASSERT_EQ(1u, this->fs.list("roms\\").size());
  EXPECT_EQ("INNER.NES", this->fs.list("roms\\")[0].name);
  // The backend still sees the hidden entries, which shows that list() left them out and that they
  // had really been made.
  EXPECT_EQ((std::vector<std::string>{".git", ".hidden.nes", "GAME.NES", "ROMS"}), this->backend.names());
}

TYPED_TEST(FileSystemContract, LengthsAndPositions) {
  auto file = this->fs.openForBytes("GAME.NES");
  // Writing past the end of a new, empty file: 4 bytes of gap and 3 written make the length 7.
  file->writeAt(4, "NES", 3);
  EXPECT_EQ(7u, file->length());
  // Filled with ones, so the zeros expected below must come from the file and not from the buffer.
  char back[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(7u, file->readAt(0, back, 8));  // short at the end
  EXPECT_EQ(std::string("\0\0\0\0NES", 7), std::string(back, 7));  // the gap reads as zeros
  // A position past the end reads 0 bytes and is no error.
  EXPECT_EQ(0u, file->readAt(100, back, 8));
  file->close();
  EXPECT_EQ(7u, this->fs.stat("GAME.NES").size);
}

TYPED_TEST(FileSystemContract, HardLinksGiveASecondName) {
  this->backend.plant("GAME.NES", "image");
  ASSERT_TRUE(this->fs.link("game.nes", "GAME.BAK"));
  // Removing one name takes away only that name; the bytes stay reachable through the other.
  this->fs.remove("GAME.NES");
  EXPECT_EQ("image", readThrough(this->fs, "GAME.BAK"));
  // Renaming one name of a file onto another of its names changes nothing.
  ASSERT_TRUE(this->fs.link("GAME.BAK", "SECOND.BAK"));
  // "second.bak" finds SECOND.BAK, which is the same file as the source. Both names stay, as with
  // POSIX rename(), so the source name must not be expected to go.
  this->fs.rename("GAME.BAK", "second.bak");
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "SECOND.BAK"}), this->backend.names());
}

TYPED_TEST(FileSystemContract, AnOpenFileKeepsItsBytesWhateverHappensToItsName) {
  this->backend.plant("GAME.NES", "old");
  auto open = this->fs.openForReading("GAME.NES");
  writeThrough(this->fs, "~QUARVO.$$$", "new");
  // The name now leads to the new file, while the handle opened before still reads the old one.
  this->fs.rename("~QUARVO.$$$", "GAME.NES");
  EXPECT_EQ("old", contentOf(*open));
  EXPECT_EQ("new", readThrough(this->fs, "GAME.NES"));
  auto removed = this->fs.openForBytes("GAME.NES");
  this->fs.remove("GAME.NES");
  // The write goes to the file without a name: offset 3 is the end of "new", which gives "new!".
  // It must not bring the name back into the directory.
  removed->writeAt(3, "!", 1);
  EXPECT_EQ("new!", contentOf(*removed));
  EXPECT_FALSE(this->backend.exists("GAME.NES"));
}

TYPED_TEST(FileSystemContract, NamesAreTheirBytesBothWays) {
  const std::string ete = "\xC3\xA9t\xC3\xA9.nes";  // "été.nes" in UTF-8
  this->backend.plant(ete, "summer");
  const std::vector<DirectoryEntry> entries = this->fs.list("");
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(ete, entries[0].name);
  EXPECT_EQ("summer", readThrough(this->fs, "\xC3\xA9T\xC3\xA9.NES"));  // only ASCII letters fold
  EXPECT_EQ(ete, this->fs.onDiskName("\xC3\xA9T\xC3\xA9.NES"));
  // A new name keeps its bytes too: the upper-case ASCII letters are not folded and the others are
  // not converted.
  this->fs.createExclusive("\xC3\xA9T\xC3\xA9.HDR")->close();
  EXPECT_TRUE(this->backend.exists("\xC3\xA9T\xC3\xA9.HDR"));
}

TYPED_TEST(FileSystemContract, NamesThatAreNoUtf8OrBeyondCP437KeepTheirBytesAndStillOpen) {
  // 0xE9 followed by a dot is no valid UTF-8 sequence, so code that decoded names and dropped or
  // replaced bad bytes would fail here.
  const std::string notUtf8 = "caf\xE9.nes";                      // Latin-1
  const std::string notInCp437 = "\xE6\x97\xA5\xE6\x9C\xAC.nes";  // two CJK characters
  this->backend.plant(notUtf8, "latin");
  this->backend.plant(notInCp437, "cjk");
  std::vector<std::string> listed;
  for (const auto& entry : this->fs.list("")) listed.push_back(entry.name);
  std::sort(listed.begin(), listed.end());
  // std::string compares bytes as unsigned, so 'c' (0x63) comes before 0xE6 even where char is
  // signed.
  EXPECT_EQ((std::vector<std::string>{notUtf8, notInCp437}), listed);
  // The ASCII letters fold around the 0xE9, which itself has to match exactly.
  EXPECT_EQ("latin", readThrough(this->fs, "CAF\xE9.NES"));
  EXPECT_EQ("cjk", readThrough(this->fs, "\xE6\x97\xA5\xE6\x9C\xAC.NES"));
}

}  // namespace
}  // namespace quarvo::testing
