// Things at an image's name that are not a well-formed image: each has one
// clear outcome, and nothing in the directory is lost or changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "faults/fault_walk.h"
#include "faults/unprivileged.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace fs = std::filesystem;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Something that the program finds at the name GAME.NES.
struct StrangeImage {
  const char* label;
  std::function<void(const TempDir&)> make;
  const char* closingLine;  // the last line the program prints for it
  int exitStatus;
};

void PrintTo(const StrangeImage& s, std::ostream* os) { *os << s.label; }

const StrangeImage kStrangeImages[] = {
    {"a directory",
     [](const TempDir& dir) { dir.write("GAME.NES/INSIDE.NES", makeImage({})); },
     "Program aborted abnormally!", 1},
    {"a FIFO",
     [](const TempDir& dir) { ASSERT_EQ(0, ::mkfifo((dir / "GAME.NES").c_str(), 0644)); },
     "Program aborted abnormally!", 1},
    {"a link to itself",
     [](const TempDir& dir) { fs::create_symlink("GAME.NES", dir / "GAME.NES"); },
     "Program aborted abnormally!", 1},
    {"a link to nothing",
     [](const TempDir& dir) { fs::create_symlink("NOWHERE.NES", dir / "GAME.NES"); },
     "GAME.NES: File not found!", 1},
    {"3 bytes of a signature",
     [](const TempDir& dir) { dir.write("GAME.NES", text("NES")); },
     "GAME.NES: No valid header found!", 1},
    {"a text file",
     [](const TempDir& dir) { dir.writeText("GAME.NES", "not an image at all\n"); },
     "GAME.NES: No valid header found!", 1},
};

class StrangeImageTest : public ::testing::TestWithParam<StrangeImage> {};

TEST_P(StrangeImageTest, EndsWithOneClearOutcomeAndChangesNothing) {
  const StrangeImage& strange = GetParam();
  for (const char* command : {"-c", "-d", "-e", "-s"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    strange.make(dir);
    const std::string before = snapshot(dir);
    QuarvoRun run(dir.path());
    run.keys().type("yyyy");
    alarm(20);  // a FIFO that blocks the program ends the test instead of hanging it
    const int status = run.run({command, "GAME.NES"});
    alarm(0);
    EXPECT_NE(std::string::npos, run.transcript().find(std::string(strange.closingLine) + "\n")) << run.transcript();
    EXPECT_EQ(strange.exitStatus, status);
    EXPECT_EQ(before, snapshot(dir));
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, StrangeImageTest, ::testing::ValuesIn(kStrangeImages),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param.label)) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

TEST(HostileInput, AnEmptyImageCountsAsMissingAndIsDeleted) {
  TempDir dir;
  dir.write("GAME.NES", {});
  QuarvoRun run(dir.path());
  EXPECT_EQ(1, run.run({"GAME.NES"}));
  EXPECT_NE(std::string::npos, run.transcript().find("GAME.NES: File not found!\n")) << run.transcript();
  EXPECT_FALSE(dir.exists("GAME.NES"));
}

TEST(HostileInput, AFifteenByteHeaderIsShownAndLeftAlone) {
  TempDir dir;
  Bytes header = makeImage({.prgPages = 1, .chrPages = 1});
  header.resize(15);
  dir.write("GAME.NES", header);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:q", "GAME.NES"}));
  EXPECT_EQ("Filename: GAME.NES (15 Bytes in size)", run.row(3));
  EXPECT_EQ(header, dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

TEST(HostileInput, AnUnreadableImageEndsWithTheErrorOutcome) {
  TempDir dir;
  const Bytes image = makeImage({.footer = Bytes(100, 0xEE)});
  dir.write("GAME.NES", image);
  fs::permissions(dir / "GAME.NES", fs::perms::none);
  int status = 0;
  std::string transcript;
  {
    Unprivileged user(dir);
    if (!user.available()) GTEST_SKIP() << "cannot leave root here";
    QuarvoRun run(dir.path());
    run.keys().type("yyyy");
    status = run.run({"-c", "GAME.NES"});
    transcript = run.transcript();
  }
  EXPECT_EQ(1, status);
  EXPECT_NE(std::string::npos, transcript.find("Program aborted abnormally!\n")) << transcript;
  fs::permissions(dir / "GAME.NES", fs::perms::owner_read);
  EXPECT_EQ(image, dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

// A file over 4 GiB costs nothing as a sparse file: its size must not wrap at 32 bits.
TEST(HostileInput, ASparseImageOverFourGigabytesShowsItsWholeSize) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 1, .chrPages = 1}));
  const std::uint64_t footer = (std::uint64_t{1} << 32) + 100;
  const std::uint64_t size = 16 + 16384 + 8192 + footer;
  fs::resize_file(dir / "GAME.NES", size);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:q", "GAME.NES"}));
  EXPECT_EQ("Filename: GAME.NES (" + std::to_string(size) + " Bytes in size)", run.row(3));
  EXPECT_EQ(size, fs::file_size(dir / "GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

}  // namespace
}  // namespace quarvo::testing
