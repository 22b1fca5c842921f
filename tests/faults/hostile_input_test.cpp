// Things at an image's name that are not a well-formed image: each has one
// clear outcome, and nothing in the directory is lost or changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "faults/fault_walk.h"
#include "support/unprivileged.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace fs = std::filesystem;

// The terminating NUL of a literal stays out, so "NES" gives a file of exactly 3 bytes.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Something that the program finds at the name GAME.NES.
struct StrangeImage {
  // Names the case in failure messages and, through caseName, in the test's own name.
  const char* label;
  // Runs once per command, each time in a fresh directory. It returns void so that ASSERT_EQ
  // compiles inside it; a failed one leaves this function alone, and the test body goes on.
  std::function<void(const TempDir&)> make;
  const char* closingLine;  // the last line the program prints for it
  int exitStatus;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const StrangeImage& s, std::ostream* os) { *os << s.label; }

// The two links differ in how they fail to resolve: the one to itself is an error of the file
// system and aborts the program, the one to nothing counts as a missing file. A directory is made
// by writing a file below the name, which also gives the snapshot some content to compare.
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
    // Made anew for each command, so that what one command did cannot hide or cause the outcome of
    // the next.
    TempDir dir;
    strange.make(dir);
    const std::string before = snapshot(dir);
    QuarvoRun run(dir.path());
    // The answers agree to whatever is asked, so an unchanged directory does not rest on the user
    // having refused.
    run.keys().type("yyyy");
    alarm(20);  // a FIFO that blocks the program ends the test instead of hanging it
    const int status = run.run({command, "GAME.NES"});
    // Takes back the pending alarm before the checks. Left armed, it would kill the test process
    // during some later test.
    alarm(0);
    // The added newline makes the match run to the end of a printed line.
    EXPECT_NE(std::string::npos, run.transcript().find(std::string(strange.closingLine) + "\n")) << run.transcript();
    EXPECT_EQ(strange.exitStatus, status);
    EXPECT_EQ(before, snapshot(dir));
  }
}

// gtest takes no spaces in a test name, so the label goes through caseName first.
INSTANTIATE_TEST_SUITE_P(Hostile, StrangeImageTest, ::testing::ValuesIn(kStrangeImages),
                         [](const auto& info) { return caseName(info.param.label); });

TEST(HostileInput, AnEmptyImageCountsAsMissingAndIsDeleted) {
  TempDir dir;
  // An empty byte list still makes the file: the name exists with size 0, and the program is
  // expected to report it as not found and remove it.
  dir.write("GAME.NES", {});
  QuarvoRun run(dir.path());
  EXPECT_EQ(1, run.run({"GAME.NES"}));
  EXPECT_NE(std::string::npos, run.transcript().find("GAME.NES: File not found!\n")) << run.transcript();
  EXPECT_FALSE(dir.exists("GAME.NES"));
}

TEST(HostileInput, AFifteenByteHeaderIsShownAndLeftAlone) {
  TempDir dir;
  Bytes header = makeImage({.prgPages = 1, .chrPages = 1});
  // One byte short of the 16 that a header takes. The signature and the page counts survive the
  // cut, so this is a short header and not a foreign file.
  header.resize(15);
  dir.write("GAME.NES", header);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-c:q", "GAME.NES"}));
  EXPECT_EQ("Filename: GAME.NES (15 Bytes in size)", run.row(3));
  EXPECT_EQ(header, dir.read("GAME.NES"));
  // A single name left means neither a backup nor a working file was made.
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

TEST(HostileInput, AnUnreadableImageEndsWithTheErrorOutcome) {
  TempDir dir;
  const Bytes image = makeImage({.footer = Bytes(100, 0xEE)});
  dir.write("GAME.NES", image);
  // Takes every permission away, the owner's too, so that opening the file for reading fails for
  // an ordinary user.
  fs::permissions(dir / "GAME.NES", fs::perms::none);
  // Declared outside the block because the checks come after the user change has ended.
  int status = 0;
  std::string transcript;
  {
    // Root may read a file whatever its mode, so the run needs a user without that right. The
    // block's end destroys this object before the checks go on.
    Unprivileged user(dir);
    if (!user.available()) GTEST_SKIP() << "cannot leave root here";
    QuarvoRun run(dir.path());
    run.keys().type("yyyy");
    status = run.run({"-c", "GAME.NES"});
    transcript = run.transcript();
  }
  EXPECT_EQ(1, status);
  EXPECT_NE(std::string::npos, transcript.find("Program aborted abnormally!\n")) << transcript;
  // The mode is still none here; without the owner's read right the comparison below could not
  // open the file when the tests run as an ordinary user.
  fs::permissions(dir / "GAME.NES", fs::perms::owner_read);
  EXPECT_EQ(image, dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

// A file over 4 GiB costs nothing as a sparse file: its size must not wrap at 32 bits.
TEST(HostileInput, ASparseImageOverFourGigabytesShowsItsWholeSize) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 1, .chrPages = 1}));
  // The 1 is widened before the shift, since shifting a 32-bit int by 32 is undefined. The extra
  // 100 keeps the wrapped value from being 0: cut to 32 bits, this footer would read as 100 bytes.
  const std::uint64_t footer = (std::uint64_t{1} << 32) + 100;
  // Header, one PRG page, one CHR page and footer: 24592 + 4294967396 = 4294991988. Wrapped at 32
  // bits it would show as 24692.
  const std::uint64_t size = 16 + 16384 + 8192 + footer;
  fs::resize_file(dir / "GAME.NES", size);
  QuarvoRun run(dir.path());
  // Refusing keeps the file whole, which the size check at the end relies on.
  run.keys().type("nn");
  EXPECT_EQ(0, run.run({"-c", "GAME.NES"}));
  EXPECT_EQ("Filename: GAME.NES (" + std::to_string(size) + " Bytes in size)", run.row(3));
  const std::string footerLine =
      "This file is " + std::to_string(footer) + " bytes longer than specified in the header,";
  EXPECT_NE(std::string::npos, run.transcript().find(footerLine + "\n")) << run.transcript();
  EXPECT_EQ(size, fs::file_size(dir / "GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

// Truncating the footer of such a file: the rebuilt image is its first
// bytes, the backup the whole file. Only 24 KiB are written.
TEST(HostileInput, ASparseImageOverFourGigabytesLosesExactlyItsFooter) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
  dir.write("GAME.NES", image);
  // image.size() is 24592, so all bytes past that offset are the hole that resize_file adds, and
  // all of them count as footer.
  const std::uint64_t size = image.size() + (std::uint64_t{1} << 32) + 100;
  fs::resize_file(dir / "GAME.NES", size);
  QuarvoRun run(dir.path());
  run.keys().type("y");
  EXPECT_EQ(0, run.run({"-c:e", "GAME.NES"})) << run.transcript();
  EXPECT_EQ(image, dir.read("GAME.NES"));
  // The size alone is compared, which spares reading more than 4 GiB of zeros into memory.
  EXPECT_EQ(size, fs::file_size(dir / "GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
}

// Where the image cannot be rebuilt: the truncation the user asked for ends
// with the error outcome, and the image stays as it was, with nothing beside it.
struct Unwritable {
  const char* label;
  fs::perms imageMode;
  // Set after the image has been written, and taken back before the checks.
  fs::perms directoryMode;
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.label; }

constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// On a directory the execute bit is the right to reach files by name. Without it the read-only
// directory would hide the image instead of just refusing new names.
constexpr fs::perms kEnterable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// The first directory is open to everyone, and POSIX lets a rename replace even a read-only file
// there, so the expected error hangs on the image's own mode. In the second case the image is 0644
// and the directory 0555: the image could be written, but no file can be made beside it.
const Unwritable kUnwritables[] = {
    {"a read-only image", kReadable, fs::perms::all},
    {"an image in a read-only directory", kReadable | fs::perms::owner_write, kReadable | kEnterable},
};

class UnwritableImage : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableImage, ATruncationEndsInErrorAndKeepsTheImage) {
  const Unwritable& u = GetParam();
  // The rebuild with a backup and the one without take different steps, and both must leave the
  // image alone.
  for (const char* command : {"-c:e", "-c:eb"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    const Bytes image = makeImage({.footer = Bytes(100, 0xEE)});
    dir.write("GAME.NES", image);
    fs::permissions(dir / "GAME.NES", u.imageMode);
    int status = 0;
    std::string transcript;
    {
      Unprivileged user(dir);
      if (!user.available()) GTEST_SKIP() << "cannot leave root here";
      fs::permissions(dir.path(), u.directoryMode);
      QuarvoRun run(dir.path());
      run.keys().type("y");
      status = run.run({command, "GAME.NES"});
      transcript = run.transcript();
      // Must happen before the block ends and the checks begin: they list the directory and read
      // the image, and the directory has to be writable again for its removal.
      fs::permissions(dir.path(), fs::perms::owner_all);
    }
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, transcript.find("Program aborted abnormally!\n")) << transcript;
    EXPECT_EQ(image, dir.read("GAME.NES"));
    EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
    // The mode counts as part of the image, so a run that loosened it to get at the file would
    // fail here.
    EXPECT_EQ(u.imageMode, fs::status(dir / "GAME.NES").permissions());
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, UnwritableImage, ::testing::ValuesIn(kUnwritables),
                         [](const auto& info) { return caseName(info.param.label); });

// Strange things where a join or an apply looks for its files. Each ends
// with one outcome, and the directory is as it was.
struct StrangePart {
  const char* label;
  // The whole command line, since a join and the applies differ in their switches.
  std::vector<std::string> arguments;
  std::function<void(const TempDir&)> make;
  const char* closingLine;
};

void PrintTo(const StrangePart& p, std::ostream* os) { *os << p.label; }

// Exactly one PRG page, so the part's size gives no reason for an error.
const Bytes kPrgPart = Bytes(16384, 0x42);
// The first 16 bytes of a well-formed image, which is the whole header.
const Bytes kHeaderPart = [] {
  Bytes header = makeImage({});
  header.resize(16);
  return header;
}();

// Beside the strange file each case puts the ordinary parts its command needs, so that the strange
// one is what ends the run.
const StrangePart kStrangeParts[] = {
    {"a join whose target is a directory", {"-j", "GAME.NES"},
     [](const TempDir& dir) {
       dir.write("GAME.NES/INSIDE.NES", makeImage({}));
       dir.write("GAME.PRG", kPrgPart);
     },
     "Program aborted abnormally!"},
    {"a join whose PRG part is a FIFO", {"-j", "GAME.NES"},
     [](const TempDir& dir) { ASSERT_EQ(0, ::mkfifo((dir / "GAME.PRG").c_str(), 0644)); },
     "Program aborted abnormally!"},
    {"a join whose CHR part is a directory", {"-j", "GAME.NES"},
     [](const TempDir& dir) {
       dir.write("GAME.PRG", kPrgPart);
       dir.write("GAME.CHR/INSIDE", Bytes(8192, 1));
     },
     "Program aborted abnormally!"},
    {"a join whose footer part is a link to itself", {"-j", "GAME.NES"},
     [](const TempDir& dir) {
       dir.write("GAME.PRG", kPrgPart);
       fs::create_symlink("GAME.FTR", dir / "GAME.FTR");
     },
     "Program aborted abnormally!"},
    {"an apply whose trainer part is a FIFO", {"-jt", "GAME.NES"},
     [](const TempDir& dir) {
       dir.write("GAME.NES", makeImage({}));
       ASSERT_EQ(0, ::mkfifo((dir / "GAME.TRN").c_str(), 0644));
     },
     "Program aborted abnormally!"},
    {"an apply onto a directory", {"-jh", "GAME.NES"},
     [](const TempDir& dir) {
       dir.write("GAME.NES/INSIDE.NES", makeImage({}));
       dir.write("GAME.HDR", kHeaderPart);
     },
     "Program aborted abnormally!"},
};

class StrangePartTest : public ::testing::TestWithParam<StrangePart> {};

TEST_P(StrangePartTest, EndsWithOneClearOutcomeAndChangesNothing) {
  const StrangePart& strange = GetParam();
  TempDir dir;
  strange.make(dir);
  const std::string before = snapshot(dir);
  QuarvoRun run(dir.path());
  run.keys().type("yn");
  alarm(20);  // a FIFO that blocks the program ends the test instead of hanging it
  // EXPECT and not ASSERT: a wrong status must not return from the test before the alarm is taken
  // back.
  EXPECT_EQ(1, run.run(strange.arguments));
  alarm(0);
  EXPECT_NE(std::string::npos, run.transcript().find(std::string(strange.closingLine) + "\n")) << run.transcript();
  EXPECT_EQ(before, snapshot(dir));
}

INSTANTIATE_TEST_SUITE_P(Hostile, StrangePartTest, ::testing::ValuesIn(kStrangeParts),
                         [](const auto& info) { return caseName(info.param.label); });

}  // namespace
}  // namespace quarvo::testing
