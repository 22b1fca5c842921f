// Every layout change the rewriter makes, driven the way the duplicate and
// apply commands drive it, on real files and on a file system in memory.

#include <gtest/gtest.h>

#include "console/display.h"
#include "host/posix_file_system.h"
#include "support/image_surgery.h"
#include "rebuild/rewriter.h"
#include "support/failing_file_system.h"
#include "support/memory_file_system.h"
#include "support/program_rig.h"
#include "ui/switch_options.h"

namespace quarvo::testing::rebuild {
namespace {

// Sizes of one PRG page and one CHR page, the units in which header bytes 4 and 5 count.
constexpr std::size_t kPrg = 16384;
constexpr std::size_t kChr = 8192;

// An image open as the current file, its header decoded, as the dispatcher
// leaves it; the switch says whether a backup is made. The files are those
// of `dir` (through `fs` when one is given), or of a file system brought.
class RewriteBench {
 public:
  // A file system passed as `fs` stays the caller's and has to outlive the bench, which keeps
  // using it until the image is closed.
  RewriteBench(const TempDir& dir, const std::string& commandSwitch, FileSystem* fs = nullptr,
               const std::string& name = "GAME.NES")
      : RewriteBench(ProgramRig::Files::inDirectory(dir.path()), fs, commandSwitch, name) {}
  RewriteBench(FileSystem& fs, const std::string& commandSwitch, const std::string& name = "GAME.NES")
      : RewriteBench(ProgramRig::Files::on(fs), nullptr, commandSwitch, name) {}
  ~RewriteBench() { file_.close(); }
  CurrentFile& file() { return file_; }

  // Rebuilds the image with this trainer and these page counts.
  std::optional<RewriteRefusal> rewrite(int trainer, int prgPages, int chrPages, bool dropFooter) {
    const InesHeader& h = file_.header;
    // The new header is derived from the old one, so fields other than the trainer flag and page
    // counts carry over. The result is empty unless the rewrite was refused.
    return rewriteImage(rig_.fileSystem(), file_, h.formatOrDefault().withPages(h, trainer != 0, prgPages, chrPages),
                        RewriteOptions{.withBackup = !options_.noBackup, .dropFooter = dropFooter});
  }

 private:
  RewriteBench(ProgramRig::Files files, FileSystem* instead, const std::string& commandSwitch, const std::string& name)
      : rig_(display_, std::move(files)), options_(parseSwitch(commandSwitch)) {
    // Has to happen before the image is opened, so that the open and the rewrite both go through
    // the given file system.
    if (instead) rig_.useFileSystem(*instead);
    // The order matters: open() needs the name, and readHeader() needs the open file.
    file_.fileNamePart = name;
    file_.open(rig_.fileSystem());
    file_.readHeader();
  }

  // Members are built in the order of declaration, and rig_ is constructed with this display, so
  // it has to stay first.
  NullDisplay display_;
  ProgramRig rig_;
  SwitchOptions options_;
  CurrentFile file_;
};

// The arguments of RewriteBench::rewrite for one case; trainer is 1 to have one in the result and
// 0 to have none.
struct Layout {
  int trainer;
  int prgPages;
  int chrPages;
  bool dropFooter;
};

TEST(Rewriter, LayoutChanges) {
  // Sources: byte 7 carries VS Unisystem and reserved bits, bytes 8-15 junk,
  // both of which the rebuilt header must keep as they are.
  const Bytes junk = {'J', 0, 'U', 0xFF, 'N', 0, 'K', 1};
  // Mapper 0x5A puts its low digit A into the upper half of byte 6, which makes 0xAB with the
  // flags 0x0B. Adding a trainer sets bit 0x04, hence the 0x0F | 0xA0 = 0xAF expected below.
  const Bytes plain = makeImage({.prgPages = 1, .chrPages = 1, .mapper = 0x5A, .byte6Flags = 0x0B,
                                 .byte7Low = 0x0F, .reserved = junk, .footer = footer(5)});
  // Byte 6 is 0x24 here: mapper 2 in the upper half and the trainer bit 0x04. Dropping the trainer
  // leaves 0x20.
  const Bytes trained = makeImage({.prgPages = 1, .chrPages = 1, .trainer = true, .mapper = 2, .footer = footer(5)});
  // CHR starts at 16 + 4 * 16384 = 65552. When PRG is cut to two pages, the expected file goes on
  // from that old offset, so CHR and the 3 footer bytes move forward unchanged.
  const Bytes fourPrg = makeImage({.prgPages = 4, .chrPages = 1, .footer = footer(3)});
  const Bytes twoChr = makeImage({.prgPages = 1, .chrPages = 2, .footer = footer(4)});
  const Bytes noFooter = makeImage({.prgPages = 1, .chrPages = 1});
  // 16500 bytes of the 40976 its header promises. The rebuild has to supply the other 16384 - 100
  // + 8192 = 24476 as zeros.
  const Bytes cutShort = slice(makeImage({.prgPages = 2, .chrPages = 1}), 0, 16 + kPrg + 100);
  // 255 is the highest count a header byte holds; the image without its footer comes to 6267408
  // bytes.
  const Bytes largest = makeImage({.prgPages = 255, .chrPages = 255, .trainer = true, .footer = footer(7)});
  const std::size_t largestSize = 16 + 512 + 255 * kPrg + 255 * kChr;

  const struct {
    const char* what;
    Bytes source;
    Layout layout;
    Bytes expected;
  } cases[] = {
      {"footer dropped", plain, {0, 1, 1, true}, slice(plain, 0, 16 + kPrg + kChr)},
      {"trainer added as zeros", plain, {1, 1, 1, false},
       concat({headerWith(plain, {{6, 0x0F | 0xA0}}), zeros(512), slice(plain, 16, plain.size() - 16)})},
      {"trainer dropped", trained, {0, 1, 1, false},
       concat({headerWith(trained, {{6, 0x20}}), slice(trained, 528, trained.size() - 528)})},
      {"trainer kept, footer dropped", trained, {1, 1, 1, true}, slice(trained, 0, 528 + kPrg + kChr)},
      {"PRG cut to the first pages", fourPrg, {0, 2, 1, false},
       concat({headerWith(fourPrg, {{4, 2}}), slice(fourPrg, 16, 2 * kPrg), slice(fourPrg, 16 + 4 * kPrg, kChr + 3)})},
      {"PRG extended with zero pages", noFooter, {0, 3, 1, false},
       concat({headerWith(noFooter, {{4, 3}}), slice(noFooter, 16, kPrg), zeros(2 * kPrg), slice(noFooter, 16 + kPrg, kChr)})},
      {"CHR cut", twoChr, {0, 1, 1, false},
       concat({headerWith(twoChr, {{5, 1}}), slice(twoChr, 16, kPrg + kChr), footer(4)})},
      {"CHR extended with zero pages", twoChr, {0, 1, 3, true},
       concat({headerWith(twoChr, {{5, 3}}), slice(twoChr, 16, kPrg + 2 * kChr), zeros(kChr)})},
      {"CHR to none", twoChr, {0, 1, 0, false},
       concat({headerWith(twoChr, {{5, 0}}), slice(twoChr, 16, kPrg), footer(4)})},
      {"PRG and CHR to none, trainer added", twoChr, {1, 0, 0, false},
       concat({headerWith(twoChr, {{4, 0}, {5, 0}, {6, 0x04}}), zeros(512), footer(4)})},
      {"short source: the missing bytes as zeros", cutShort, {0, 2, 1, true},
       concat({cutShort, zeros(kPrg - 100 + kChr)})},
      {"largest layout", largest, {1, 255, 255, true}, slice(largest, 0, largestSize)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", c.source);
    {
      // The bench lives in a block of its own so that the image is closed before the files are
      // read back.
      RewriteBench bench(dir, "C");
      bench.rewrite(c.layout.trainer, c.layout.prgPages, c.layout.chrPages, c.layout.dropFooter);
      // An ASSERT, because the next line dereferences the image.
      ASSERT_TRUE(bench.file().image);
      EXPECT_EQ(c.expected.size(), bench.file().image->length());  // the rebuilt image is open
    }
    EXPECT_TRUE(c.expected == dir.read("GAME.NES"));
    EXPECT_TRUE(c.source == dir.read("GAME.BAK"));
    EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
  }
}

TEST(Rewriter, UnchangedLayoutTouchesNothing) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1, .footer = footer(100)});
  dir.write("GAME.NES", image);
  PosixFileSystem posix(PosixFileSystem::Options{dir.path().string(), {}});
  FailingFileSystem untouchable(posix);
  // Every kind of change to the directory is made to fail, while opening and reading still work. A
  // rewrite that tried to build a new file would be stopped at its first step.
  for (FsOperation kind : {FsOperation::kCreate, FsOperation::kLink, FsOperation::kRename, FsOperation::kRemove,
                           FsOperation::kSyncDirectory}) {
    untouchable.failCallsOf(kind);
  }
  RewriteBench bench(dir, "C", &untouchable);
  RomImage* before = bench.file().image.get();
  // The same layout as the image already has, with its footer kept. The image object must then
  // stay the same one, not be replaced by a reopened file.
  bench.rewrite(0, 2, 1, false);
  EXPECT_EQ(before, bench.file().image.get());
  EXPECT_EQ(image.size(), bench.file().image->length());
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

TEST(Rewriter, BackupNameReplacesTheLastThreeCharacters) {
  const struct {
    const char* image;
    const char* backup;
  } cases[] = {
      {"GAME.NES", "GAME.BAK"},
      {"GAME.NS", "GAMEBAK"},
      {"A.B", "BAK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    TempDir dir;
    const Bytes source = makeImage({.footer = footer(1)});
    dir.write(c.image, source);
    {
      RewriteBench bench(dir, "C", nullptr, c.image);
      bench.rewrite(0, 1, 1, true);
    }
    EXPECT_EQ(makeImage({}), dir.read(c.image));
    EXPECT_EQ(source, dir.read(c.backup));
    EXPECT_EQ(2u, dir.names().size());
  }
}

TEST(Rewriter, InMemoryTheRebuiltFileTakesTheImagesNameAndTheOldFileBecomesTheBackup) {
  MemoryFileSystem disk;
  const Bytes source = makeImage({.prgPages = 2, .chrPages = 1, .footer = footer(9)});
  disk.write("GAME.NES", source);
  {
    RewriteBench bench(disk, "C");
    // Drops what was logged while setting up, so that the list below holds the changes of the
    // rewrite alone.
    disk.clearLog();
    bench.rewrite(0, 1, 1, true);
    ASSERT_TRUE(bench.file().image);
    EXPECT_EQ(16 + kPrg + kChr, bench.file().image->length());  // the rebuilt image is open
  }
  // The second PRG page is left out: the expected file jumps from the end of page one to CHR at 16
  // + 2 * 16384 = 32784.
  EXPECT_EQ(concat({headerWith(source, {{4, 1}}), slice(source, 16, kPrg), slice(source, 16 + 2 * kPrg, kChr)}),
            disk.read("GAME.NES"));
  EXPECT_EQ(source, disk.read("GAME.BAK"));
  // The order protects the old file. It gets its second name and becomes the backup before the
  // last rename puts the rebuilt file in its place, so GAME.NES exists at every step.
  EXPECT_EQ((std::vector<std::string>{"create ~QUARVO.$$$", "link GAME.NES ~QUARVOB.$$$",
                                      "rename ~QUARVOB.$$$ GAME.BAK", "rename ~QUARVO.$$$ GAME.NES"}),
            disk.changes());
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), disk.names());
}

TEST(Rewriter, ABackupThatIsAlreadyAnotherNameOfTheImageLeavesNoLinkBehind) {
  MemoryFileSystem disk;
  const Bytes source = makeImage({.footer = footer(3)});
  disk.write("GAME.NES", source);
  // Both names now stand for one file, as after a rebuild that stopped between its two renames.
  ASSERT_TRUE(disk.link("GAME.NES", "GAME.BAK"));
  {
    RewriteBench bench(disk, "C");
    disk.clearLog();
    bench.rewrite(0, 1, 1, true);
  }
  EXPECT_EQ(makeImage({}), disk.read("GAME.NES"));
  EXPECT_EQ(source, disk.read("GAME.BAK"));
  // Renaming one link over another link to the same file does nothing and leaves both names, as
  // POSIX prescribes. The working link therefore needs a remove of its own.
  EXPECT_EQ((std::vector<std::string>{"create ~QUARVO.$$$", "link GAME.NES ~QUARVOB.$$$",
                                      "rename ~QUARVOB.$$$ GAME.BAK", "remove ~QUARVOB.$$$",
                                      "rename ~QUARVO.$$$ GAME.NES"}),
            disk.changes());
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), disk.names());
}

}  // namespace
}  // namespace quarvo::testing::rebuild

namespace quarvo::testing::rebuild {
namespace {

// A name the rewrite must not give the image's place to comes back as the
// line to show, and nothing is written.
TEST(Rewriter, RefusalsComeBackAsValues) {
  // With a backup, GAME.BAK would have to be image and backup at once; with B in the switch no
  // backup is made and the rewrite goes ahead. The working names are refused even without a
  // backup, and in small letters too.
  const struct {
    const char* name;
    const char* commandSwitch;
    const char* message;  // "" when the rewrite goes ahead
  } cases[] = {
      {"GAME.BAK", "C", "GAME.BAK would be its own backup, so it was not rewritten."},
      {"GAME.BAK", "CB", ""},
      {"~QUARVO.$$$", "CB", "~QUARVO.$$$ is a name the rewrite itself uses, so it was not rewritten."},
      {"~quarvob.$$$", "CB", "~quarvob.$$$ is a name the rewrite itself uses, so it was not rewritten."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes source = makeImage({.footer = footer(3)});
    dir.write(c.name, source);
    RewriteBench bench(dir, c.commandSwitch, nullptr, c.name);
    const auto refusal = bench.rewrite(0, 1, 1, true);
    EXPECT_EQ(c.message, refusal ? refusal->message : "");
    // A message that is not empty means a refusal, so the file must still hold its old content;
    // otherwise the footer must be gone.
    EXPECT_EQ(*c.message ? source : makeImage({}), dir.read(c.name));
    // One file in either outcome: a refusal writes nothing, and the case that goes ahead makes no
    // backup.
    EXPECT_EQ(1u, dir.names().size());
  }
}

}  // namespace
}  // namespace quarvo::testing::rebuild
