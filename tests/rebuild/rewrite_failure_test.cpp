// A failure at any step of a rebuild: the old file survives whole under the
// image's name or the backup's, the file ends in the error outcome, no working
// file stays behind, and the next rebuild there goes through.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "support/image_surgery.h"
#include "support/failing_file_system.h"
#include "support/unprivileged.h"

namespace quarvo::testing::rebuild {
namespace {

// Each case breaks one step of dropping a 50-byte footer, checks what is left on disk, then
// repeats the rebuild without the fault. The rebuilt file has 16 + 32768 + 8192 = 40976 bytes, so
// running out of space after 20000 bytes stops it in the PRG area and after 40000 in the CHR area.
TEST(RewriteFailure, OldFileSurvivesEveryStep) {
  const Bytes clean = makeImage({.prgPages = 2, .chrPages = 1});
  const Bytes source = concat({clean, footer(50)});
  const std::vector<std::string> imageOnly = {"GAME.NES"};
  const std::vector<std::string> both = {"GAME.BAK", "GAME.NES"};
  using Setup = std::function<void(FailingFileSystem&)>;
  const struct {
    const char* what;
    const char* command;
    // Rename failures are picked by call number. With a backup, rename 1 gives the backup its name
    // and rename 2 gives the rebuilt image its own; with -c:eb there is no backup, so rename 1 is
    // already the image's.
    Setup setup;
    // The complete directory afterwards, so a working file left behind fails the case.
    std::vector<std::string> names;
    bool imageIsSource;  // otherwise the rebuild did finish
  } cases[] = {
      {"unwritable directory", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kCreate, 1, FailingFileSystem::kEveryCall, FsErrorClass::kAccess); },
       imageOnly, true},
      {"read-only image", "-c:e", [](auto& fs) { fs.openFilesReadOnly(); }, imageOnly, true},
      {"disk full at once", "-c:e", [](auto& fs) { fs.runOutOfSpaceAfter(0); }, imageOnly, true},
      {"disk full inside the PRG area", "-c:e", [](auto& fs) { fs.runOutOfSpaceAfter(20000); }, imageOnly, true},
      {"disk full without a backup", "-c:eb", [](auto& fs) { fs.runOutOfSpaceAfter(40000); }, imageOnly, true},
      {"flush fails", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kSync); }, imageOnly, true},
      {"close fails", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kClose); }, imageOnly, true},
      {"backup link fails", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kLink); }, imageOnly, true},
      {"backup cannot take its name", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kRename, 1); }, imageOnly, true},
      {"rebuilt image cannot take the name", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kRename, 2); }, both, true},
      {"rebuilt image cannot take the name, no backup", "-c:eb", [](auto& fs) { fs.failCallsOf(FsOperation::kRename, 1); },
       imageOnly, true},
      {"no hard links: the old file cannot move",  "-c:e",
       [](auto& fs) {
         // Without links the old file itself has to be renamed to the backup name. When that first
         // rename fails, it has not moved.
         fs.withoutHardLinks();
         fs.failCallsOf(FsOperation::kRename, 1);
       },
       imageOnly, true},
      {"no hard links: the old file moves back", "-c:e",
       [](auto& fs) {
         fs.withoutHardLinks();
         // Only the second rename fails, the one for the rebuilt image. The old file has already
         // left its name by then, and a further rename must bring it back.
         fs.failCallsOf(FsOperation::kRename, 2, 2);
       },
       imageOnly, true},
      {"directory not made durable after the swap", "-c:e", [](auto& fs) { fs.failCallsOf(FsOperation::kSyncDirectory); },
       both, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", source);
    {
      QuarvoRun program(dir.path());
      FailingFileSystem failing(program.hostFileSystem());
      // The faults are set before the program gets the file system, so calls are counted from the
      // start of the run.
      c.setup(failing);
      program.useFileSystem(failing);
      program.keys().type("y");
      program.run({c.command, "game"});
      EXPECT_TRUE(contains(program.screenText(), "Truncate the file? (y/n) y\nProgram aborted abnormally!"))
          << program.screenText();
    }
    EXPECT_EQ(c.names, dir.names());
    // When only the directory sync fails, both renames are done: the image is the rebuilt one even
    // though the program reports an abort.
    EXPECT_TRUE((c.imageIsSource ? source : clean) == dir.read("GAME.NES"));
    if (dir.exists("GAME.BAK")) {
      EXPECT_TRUE(source == dir.read("GAME.BAK"));
    }

    // This run uses the host's file system without faults. After "rebuilt image cannot take the
    // name", GAME.BAK is still a second link to GAME.NES, and the rebuild must cope with that too.
    QuarvoRun again(dir.path());
    again.keys().type("y");
    again.run({"-c:e", "game"});
    // Where the first rebuild did finish, the footer is gone and there is nothing left to cut. The
    // backup is expected even after a -c:eb case, because this run uses -c:e.
    if (c.imageIsSource) {
      EXPECT_TRUE(clean == dir.read("GAME.NES"));
      EXPECT_TRUE(source == dir.read("GAME.BAK"));
      EXPECT_EQ(both, dir.names());
    }
  }
}

TEST(RewriteFailure, WithoutHardLinksTheOldFileIsMovedAndCanBeLeftUnderTheBackupName) {
  const Bytes source = makeImage({.footer = footer(8)});
  const struct {
    const char* what;
    const char* diskName;
    bool renamesFail;  // from the second one on
    std::vector<std::string> names;
  } cases[] = {
      {"no failure", "GAME.NES", false, {"GAME.BAK", "GAME.NES"}},
      {"no failure, the name on disk kept", "game.nes", false, {"GAME.BAK", "game.nes"}},
      {"neither the rebuilt image nor the old file gets the name back", "GAME.NES", true, {"GAME.BAK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write(c.diskName, source);
    // An older backup with other content, which the moved file must replace.
    dir.write("GAME.BAK", makeImage({.prgPages = 3}));
    QuarvoRun program(dir.path());
    FailingFileSystem failing(program.hostFileSystem());
    failing.withoutHardLinks();
    // Rename 1 moves the old file to GAME.BAK; rename 2, for the rebuilt image, and the attempt to
    // move the old file back both fail. The old content then exists under the backup name alone.
    if (c.renamesFail) failing.failCallsOf(FsOperation::kRename, 2);
    program.useFileSystem(failing);
    program.keys().type("y");
    program.run({"-c:e", "game"});
    EXPECT_EQ(c.renamesFail, contains(program.screenText(), "Program aborted abnormally!"));
    EXPECT_EQ(c.names, dir.names());
    EXPECT_TRUE(source == dir.read("GAME.BAK"));
    if (!c.renamesFail) {
      EXPECT_TRUE(makeImage({}) == dir.read(c.diskName));
    }
  }
}

TEST(RewriteFailure, DirectoryWhereTheBackupShouldGo) {
  for (bool hardLinks : {true, false}) {
    SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
    TempDir dir;
    const Bytes source = makeImage({.footer = footer(8)});
    dir.write("GAME.NES", source);
    // A file cannot be renamed over a directory, so the backup step fails whether the old file is
    // linked or moved.
    std::filesystem::create_directory(dir / "GAME.BAK");
    QuarvoRun program(dir.path());
    FailingFileSystem fs(program.hostFileSystem());
    if (!hardLinks) fs.withoutHardLinks();
    program.useFileSystem(fs);
    program.keys().type("y");
    program.run({"-c:e", "game"});
    EXPECT_TRUE(contains(program.screenText(), "Program aborted abnormally!"));
    EXPECT_TRUE(source == dir.read("GAME.NES"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "GAME.BAK"));
    EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
  }
}

// POSIX lets a file be replaced by rename when its directory is writable, whatever the file's own
// mode. The read-only cases therefore show that the program itself respects the image's mode.
TEST(RewriteFailure, ReadOnlyImageAndUnwritableDirectoryOnTheHost) {
  const Bytes clean = makeImage({});
  const Bytes withFooter = concat({clean, footer(20)});
  const Bytes withJunk = makeImage({.reserved = {0, 'J', 'U', 'N', 'K', 0, 0, 0}});
  const Bytes withJunkAndFooter = makeImage({.reserved = {0, 'J', 'U', 'N', 'K', 0, 0, 0}, .footer = footer(20)});
  const struct {
    const char* what;
    mode_t directoryMode;
    mode_t imageMode;
    Bytes image;
    // One y for each question; only the image with both junk and a footer brings up two.
    std::string keys;
    Bytes expected;  // what the image holds afterwards
  } cases[] = {
      {"read-only image: footer", 0777, 0444, withFooter, "y", withFooter},
      {"read-only image: junk", 0777, 0444, withJunk, "y", withJunk},
      {"unwritable directory: footer", 0555, 0666, withFooter, "y", withFooter},
      // The junk goes in place; the rebuild then fails.
      {"unwritable directory: junk and footer", 0555, 0666, withJunkAndFooter, "yy", withFooter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", c.image);
    ASSERT_EQ(0, ::chmod((dir / "GAME.NES").c_str(), c.imageMode));
    // Comes after the image is written, since mode 0555 allows no new file in the directory.
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), c.directoryMode));
    // Declared outside the block because the run ends with it, while the checks come after the
    // directory mode is restored.
    std::string screen;
    {
      // The real permissions of the host; root may write anything, so the
      // program then runs as an unprivileged user.
      Unprivileged user(dir);
      ASSERT_TRUE(user.available()) << "cannot leave root here";
      QuarvoRun run(dir.path());
      run.keys().type(c.keys);
      run.run({"-c:e", "game"});
      screen = run.screenText();
    }
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_TRUE(contains(screen, "(y/n) y\nProgram aborted abnormally!")) << screen;
    EXPECT_TRUE(c.expected == dir.read("GAME.NES"));
    // A failed rebuild must leave the mode as it was, too.
    EXPECT_EQ(c.imageMode, permissionsOf(dir, "GAME.NES"));
    EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
  }
}

}  // namespace
}  // namespace quarvo::testing::rebuild
