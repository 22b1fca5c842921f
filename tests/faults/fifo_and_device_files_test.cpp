// What a DOS file system never had: a FIFO, a socket or a device where an
// image should be, and a directory that takes no new file. The file ends
// with its outcome's message and a line that names it and says why; the walk
// goes on to the next file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "support/unprivileged.h"

namespace quarvo::testing {
namespace {

TEST(SpecialFiles, AFifoInAWalkIsNamedAndTheWalkGoesOn) {
  TempDir dir;
  dir.write("A.NES", makeImage({.prgPages = 1}));
  ASSERT_EQ(0, ::mkfifo((dir / "PIPE.NES").c_str(), 0644));
  dir.write("Z.NES", makeImage({.prgPages = 2}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(1, run.run({"-c:eq", "*.nes"}));
  const std::string& text = run.transcript();
  EXPECT_TRUE(contains(text, "Program aborted abnormally!\nPIPE.NES is not a plain file (a FIFO, a socket or a device).\n"))
      << text;
  EXPECT_TRUE(contains(text, "Filename: A.NES")) << text;
  EXPECT_TRUE(contains(text, "Filename: Z.NES")) << "the walk went on\n" << text;
}

// A rebuild needs a new file beside the image: in a directory that takes
// none it fails, and the line under the outcome names the directory.
TEST(SpecialFiles, ADirectoryThatTakesNoNewFileIsNamed) {
  const struct {
    const char* what;
    const char* path;
    const char* directory;  // where the images are, under the test's directory
    const char* line;
  } cases[] = {
      {"the current directory", "game", "", "The current directory cannot be written: Permission denied."},
      {"a directory of a walk", "ROMS\\*.NES", "ROMS/", "ROMS\\ cannot be written: Permission denied."},
  };
  const Bytes images[] = {
      concat({makeImage({}), pattern(20, 1)}),
      makeNes2Image({.prg = 2, .chr = 1, .mapper = 0x1F4, .following = pattern(20, 1)}),
  };
  for (const auto& c : cases) {
   for (const Bytes& image : images) {
    SCOPED_TRACE(c.what + std::string(image[7] & 0x08 ? ", NES 2.0" : ", old format"));
    TempDir dir;
    const std::string under = c.directory;
    dir.write(under + "GAME.NES", image);
    ASSERT_EQ(0, ::chmod((dir / (under + "GAME.NES")).c_str(), 0666));  // the image itself may be written
    const std::filesystem::path locked = under.empty() ? dir.path() : dir / under;
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0555));
    std::string text;
    int status = 0;
    {
      Unprivileged user(dir);
      if (!user.available()) GTEST_SKIP() << "cannot leave root here";
      QuarvoRun run(dir.path());
      run.keys().type("y");
      status = run.run({"-c:e", c.path});
      text = run.transcript();
    }
    ::chmod(locked.c_str(), 0700);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(contains(text, "Truncate the file? (y/n) y\nProgram aborted abnormally!\n" + std::string(c.line) + "\n"))
        << text;
    EXPECT_EQ(image, dir.read(under + "GAME.NES"));
   }
  }
}

}  // namespace
}  // namespace quarvo::testing
