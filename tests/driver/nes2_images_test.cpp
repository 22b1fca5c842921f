// NES 2.0 images through the whole program: a table of small images (simple
// sizes, sizes above 255 pages, exponent form, misc ROMs, PlayChoice-10, Vs.
// System, an extended console, footers) checked, cut, split and joined, and
// the four ways the old reading of such an image went wrong.

#include <gtest/gtest.h>

#include <sstream>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Every question of the run with its echoed answer, in order.
std::vector<std::string> questions(const std::string& transcript) {
  std::vector<std::string> found;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(y/n)") != std::string::npos) found.push_back(line);
  }
  return found;
}

// A row of texts, each from its column on (1-based).
std::string rowOf(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row;
  for (const auto& [column, text] : texts) {
    row.resize(static_cast<std::size_t>(column - 1), ' ');
    row += text;
  }
  return row;
}

// The three rows NES 2.0 adds under the mapper block.
std::vector<std::string> nes2Rows(const std::string& submapper, const std::string& timing, const std::string& misc,
                                  const std::string& expansion, const std::string& prgRam,
                                  const std::string& prgNvram, const std::string& chrRam,
                                  const std::string& chrNvram, const std::string& vsPpu,
                                  const std::string& vsHardware) {
  return {rowOf({{1, "Submapper : " + submapper}, {21, "Timing : " + timing}, {44, "Misc ROMs : " + misc},
                 {62, "Expansion : " + expansion}}),
          rowOf({{1, "PRG-RAM : " + prgRam}, {21, "PRG-NVRAM : " + prgNvram}, {44, "CHR-RAM : " + chrRam},
                 {62, "CHR-NVRAM : " + chrNvram}}),
          rowOf({{1, "Vs. PPU : " + vsPpu}, {27, "Vs. hardware : " + vsHardware}})};
}

const std::vector<std::string> kPlainRows = nes2Rows("0", "NTSC", "0", "0", "none", "none", "none", "none", "-", "-");

constexpr int kExp48k = 0xF00 | 14 << 2 | 1;  // 2^14 * 3 bytes: 3 pages of 16 KiB
constexpr int kExp1k = 0xF00 | 10 << 2;       // 2^10 bytes: no whole page

struct Fixture {
  const char* what;
  Nes2Shape shape;
  std::vector<std::string> rows;  // rows 5-17 as the check shows them
  std::size_t footer;             // the bytes at the end the check calls a footer
};

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

const Fixture kFixtures[] = {
    {"simple sizes",
     {.prg = 2, .chr = 1, .mapper = 4, .submapper = 1, .byte6Flags = 0x03, .byte10 = 0x07},
     {"16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 1 (8kB)", "512-Byte Trainer : No", "Battery RAM      : Yes",
      "Mirroring        : Vertical", "4-Screen Layout  : No", "Hardware Type    : Normal NES",
      "Mapper           :", "Nr  Chipset               Used in",
      "4   Nintendo MMC3         many newer games, some hacked games",
      nes2Rows("1", "NTSC", "0", "0", "8kB", "none", "none", "none", "-", "-")[0],
      nes2Rows("1", "NTSC", "0", "0", "8kB", "none", "none", "none", "-", "-")[1], kPlainRows[2]},
     0},
    {"simple sizes and a footer",
     {.prg = 2, .chr = 1, .mapper = 4, .following = bytesOf("Dumped by me")},
     {"16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 1 (8kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : Normal NES",
      "Mapper           :", "Nr  Chipset               Used in",
      "4   Nintendo MMC3         many newer games, some hacked games", kPlainRows[0], kPlainRows[1],
      kPlainRows[2]},
     12},
    {"256 VROM pages, a trainer, a 12-bit mapper",
     {.prg = 1, .chr = 0x100, .mapper = 0x1A5, .submapper = 3, .byte6Flags = 0x04, .byte11 = 0x90, .byte12 = 1},
     {"16kB ROM pages   : 1 (16kB)", "8kB VROM pages   : 256 (2048kB)", "512-Byte Trainer : Present",
      "Battery RAM      : No", "Mirroring        : Horizontal", "4-Screen Layout  : No",
      "Hardware Type    : Normal NES", "Mapper           :", "Nr  Chipset               Used in",
      "421 ???                   ???",
      nes2Rows("3", "PAL", "0", "0", "none", "none", "none", "32kB", "-", "-")[0],
      nes2Rows("3", "PAL", "0", "0", "none", "none", "none", "32kB", "-", "-")[1], kPlainRows[2]},
     0},
    {"exponent form",
     {.prg = kExp48k, .chr = kExp1k, .mapper = 0x100, .byte12 = 2, .byte15 = 0x2A, .following = bytesOf("tail")},
     {"16kB ROM pages   : 3 (48kB)", "8kB VROM pages   : 1024 bytes (1kB)", "512-Byte Trainer : No",
      "Battery RAM      : No", "Mirroring        : Horizontal", "4-Screen Layout  : No",
      "Hardware Type    : Normal NES", "Mapper           :", "Nr  Chipset               Used in",
      "256 ???                   ???",
      nes2Rows("0", "multi-region", "0", "42", "none", "none", "none", "none", "-", "-")[0], kPlainRows[1],
      kPlainRows[2]},
     4},
    {"misc ROMs",
     {.prg = 1, .chr = 1, .mapper = 1, .byte14 = 1, .following = pattern(300, 7)},
     {"16kB ROM pages   : 1 (16kB)", "8kB VROM pages   : 1 (8kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : Normal NES",
      "Mapper           :", "Nr  Chipset               Used in", "1   Nintendo MMC1         many games",
      nes2Rows("0", "NTSC", "1", "0", "none", "none", "none", "none", "-", "-")[0], kPlainRows[1], kPlainRows[2]},
     0},
    {"a footer after misc ROMs is misc ROM data",
     {.prg = 1, .chr = 0, .byte14 = 2, .following = concat({pattern(1000, 3), bytesOf("Dumped by me")})},
     {"16kB ROM pages   : 1 (16kB)", "8kB VROM pages   : 0 (0kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : Normal NES",
      "Mapper           :", "Nr  Chipset               Used in",
      "0   -                     16/32kB ROM + 8kB VROM games",
      nes2Rows("0", "NTSC", "2", "0", "none", "none", "none", "none", "-", "-")[0], kPlainRows[1], kPlainRows[2]},
     0},
    {"PlayChoice-10: INST-ROM and PROM belong to the image",
     {.prg = 2, .chr = 1, .console = 2, .following = pattern(8192 + 32, 9)},
     {"16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 1 (8kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : PlayChoice-10",
      "Mapper           :", "Nr  Chipset               Used in",
      "0   -                     16/32kB ROM + 8kB VROM games", kPlainRows[0], kPlainRows[1], kPlainRows[2]},
     0},
    {"PlayChoice-10 and a footer beyond",
     {.prg = 2, .chr = 1, .console = 2, .following = concat({pattern(8192 + 32, 9), bytesOf("footer")})},
     {"16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 1 (8kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : PlayChoice-10",
      "Mapper           :", "Nr  Chipset               Used in",
      "0   -                     16/32kB ROM + 8kB VROM games", kPlainRows[0], kPlainRows[1], kPlainRows[2]},
     6},
    {"Vs. System",
     {.prg = 2, .chr = 2, .mapper = 99, .console = 1, .byte13 = 0x52},
     {"16kB ROM pages   : 2 (32kB)", "8kB VROM pages   : 2 (16kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : VS Unisystem",
      "Mapper           :", "Nr  Chipset               Used in", "99  ???                   ???",
      kPlainRows[0], kPlainRows[1],
      nes2Rows("0", "NTSC", "0", "0", "none", "none", "none", "none", "RP2C04-0001", "Dual System")[2]},
     0},
    {"an extended console",
     {.prg = 1, .chr = 1, .console = 3, .byte13 = 0x0A},
     {"16kB ROM pages   : 1 (16kB)", "8kB VROM pages   : 1 (8kB)", "512-Byte Trainer : No", "Battery RAM      : No",
      "Mirroring        : Horizontal", "4-Screen Layout  : No", "Hardware Type    : V.R. Technology VT369",
      "Mapper           :", "Nr  Chipset               Used in",
      "0   -                     16/32kB ROM + 8kB VROM games", kPlainRows[0], kPlainRows[1], kPlainRows[2]},
     0},
};

// The check: the header with its NES 2.0 rows, no junk and no mapper
// question, a footer question only for bytes beyond what the image holds;
// the file stays as it was.
TEST(Nes2Images, CheckShowsTheFieldsAndAsksOnlyAboutARealFooter) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    const Bytes image = makeNes2Image(f.shape);
    dir.write("GAME.NES", image);
    QuarvoRun run(dir.path());
    run.keys().type(f.footer ? "nn" : "n");
    EXPECT_EQ(0, run.run({"game"}));
    for (int r = 5; r <= 17; ++r) EXPECT_EQ(f.rows[static_cast<std::size_t>(r - 5)], run.row(r)) << "row " << r;
    std::vector<std::string> asked;
    if (f.footer) {
      EXPECT_EQ("This file is " + std::to_string(f.footer) + " bytes longer than specified in the header,",
                run.row(19));
      asked.push_back("Truncate the file? (y/n) n");
    }
    asked.push_back("Edit this header? (y/n) n");
    EXPECT_EQ(asked, questions(run.transcript()));
    EXPECT_FALSE(contains(run.transcript(), "Reserved space"));
    EXPECT_FALSE(contains(run.transcript(), "Mapper-type"));
    EXPECT_EQ(image, dir.read("GAME.NES"));
  }
}

// A footer cut rebuilds the image without it and rewrites nothing in the
// header; the misc ROMs, INST-ROM and PROM stay.
TEST(Nes2Images, AFooterCutKeepsEveryHeaderByte) {
  for (const Fixture& f : kFixtures) {
    if (!f.footer) continue;
    SCOPED_TRACE(f.what);
    TempDir dir;
    const Bytes image = makeNes2Image(f.shape);
    dir.write("GAME.NES", image);
    QuarvoRun run(dir.path());
    run.keys().type("y");
    EXPECT_EQ(0, run.run({"-c:e", "game"}));
    EXPECT_EQ(slice(image, 0, image.size() - f.footer), dir.read("GAME.NES"));
    EXPECT_EQ(image, dir.read("GAME.BAK"));
  }
}

// Split then join gives the image back byte for byte: the parts are cut at
// the NES 2.0 sizes and everything after CHR goes to the .FTR part.
TEST(Nes2Images, SplitThenJoinGivesTheImageBack) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    const Bytes image = makeNes2Image(f.shape);
    dir.write("GAME.NES", image);
    {
      QuarvoRun split(dir.path());
      EXPECT_EQ(0, split.run({"-s", "game"}));
    }
    const std::size_t trainer = (f.shape.byte6Flags & 4) ? 512 : 0;
    const std::size_t prg = nes2AreaBytes(f.shape.prg, 16384);
    const std::size_t chr = nes2AreaBytes(f.shape.chr, 8192);
    EXPECT_EQ(slice(image, 0, 16), dir.read("GAME.HDR"));
    EXPECT_EQ(slice(image, 16 + trainer, prg), dir.read("GAME.PRG"));
    EXPECT_EQ(chr != 0, dir.exists("GAME.CHR"));
    if (chr != 0) {
      EXPECT_EQ(slice(image, 16 + trainer + prg, chr), dir.read("GAME.CHR"));
    }
    EXPECT_EQ(f.shape.following, dir.read("GAME.FTR"));
    std::filesystem::remove(dir / "GAME.NES");
    QuarvoRun join(dir.path());
    EXPECT_EQ(0, join.run({"-j", "game"}));
    EXPECT_TRUE(contains(join.transcript(), "GAME.NES succesfully created!"));
    EXPECT_EQ(image, dir.read("GAME.NES"));
  }
}

// A join with a .HDR part checks the parts against the NES 2.0 sizes.
TEST(Nes2Images, JoinChecksThePartsAgainstTheNes2Sizes) {
  const Nes2Shape shape{.prg = kExp48k, .chr = 0x101};
  const Bytes image = makeNes2Image(shape);
  const Bytes prg = slice(image, 16, 3 * 16384);
  const Bytes chr = slice(image, 16 + 3 * 16384, 0x101 * 8192);
  const struct {
    const char* what;
    Bytes prgPart;
    Bytes chrPart;
    bool joined;
    const char* line;
  } cases[] = {
      {"parts of the NES 2.0 sizes", prg, chr, true, "GAME.NES succesfully created!"},
      {"a PRG part a page short", slice(prg, 0, 2 * 16384), chr, false, "GAME.PRG is of the wrong size!"},
      {"a PRG part a page long", concat({prg, pattern(16384, 1)}), chr, false, "GAME.PRG is of the wrong size!"},
      {"a CHR part a page long", prg, concat({chr, pattern(8192, 1)}), false, "GAME.CHR is of the wrong size!"},
      {"a CHR part of the old reading's size", prg, slice(chr, 0, 8192), false, "GAME.PRG is of the wrong size!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.HDR", slice(image, 0, 16));
    dir.write("GAME.PRG", c.prgPart);
    dir.write("GAME.CHR", c.chrPart);
    QuarvoRun run(dir.path());
    run.run({"-j", "game"});
    EXPECT_TRUE(contains(run.transcript(), c.line)) << run.transcript();
    if (c.joined) {
      EXPECT_EQ(image, dir.read("GAME.NES"));
    } else {
      EXPECT_FALSE(dir.exists("GAME.NES"));
    }
  }
}

// Duplicates: areas from the NES 2.0 sizes; a cut writes the new count as a
// low byte and a high nibble and leaves every other bit alone; an area in
// exponent form that is no whole number of pages is not compared.
TEST(Nes2Images, DuplicatesAreCutInNes2Form) {
  const Bytes chrPage = pattern(8192, 40);
  Bytes sameChr;
  for (int i = 0; i < 0x100; ++i) sameChr.insert(sameChr.end(), chrPage.begin(), chrPage.end());
  const Bytes prg3 = pattern(3 * 16384, 1);  // the first 8 pages of a pattern differ
  const Bytes prgPage = pattern(16384, 2);
  const Nes2Shape big{.prg = kExp48k, .chr = 0x100, .mapper = 0x2A, .byte10 = 0x70, .byte13 = 0x11, .byte15 = 3};
  const Nes2Shape oddChr{.prg = 2, .chr = kExp1k, .byte14 = 1};
  const struct {
    const char* what;
    Bytes image;
    std::vector<std::string> lines;  // in the transcript
    Bytes after;                     // the image afterwards
  } cases[] = {
      {"256 VROM pages alike; ROM in exponent form, three pages that differ",
       concat({nes2Header(big), prg3, sameChr, bytesOf("footer")}),
       {"Comparing ROM: Pages 0 - .5 with Pages 1.5 - 2", "No duplicate ROM pages were found.",
        "Comparing VROM: Pages 0 - 127 with Pages 128 - 255", "Comparing VROM: Pages 0 - 0 with Pages 1 - 1",
        "GAME.NES succesfully truncated!"},
       // CHR count 1: byte 5 = 1, byte 9's CHR nibble 0, its PRG nibble (0xF) kept.
       concat({slice(nes2Header(big), 0, 5), Bytes{1}, slice(nes2Header(big), 6, 3), Bytes{0x0F},
               slice(nes2Header(big), 10, 6), prg3, chrPage, bytesOf("footer")})},
      {"VROM of 1024 bytes is not compared; two ROM pages alike",
       concat({nes2Header(oddChr), prgPage, prgPage, pattern(1024, 5), bytesOf("misc")}),
       {"Comparing ROM: Pages 0 - 0 with Pages 1 - 1",
        "The VROM size is no whole number of pages, so its pages were not compared.",
        "GAME.NES succesfully truncated!"},
       concat({slice(nes2Header(oddChr), 0, 4), Bytes{1}, slice(nes2Header(oddChr), 5, 11), prgPage,
               pattern(1024, 5), bytesOf("misc")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", c.image);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-d:a", "game"}));
    for (const std::string& line : c.lines) EXPECT_EQ(1, countLines(run.transcript(), line)) << line;
    EXPECT_EQ(c.after, dir.read("GAME.NES"));
    EXPECT_EQ(c.image, dir.read("GAME.BAK"));
  }
}

// The trainer applied to a NES 2.0 image: rebuilt with room for it, the
// trainer bit set and every other header bit as it was.
TEST(Nes2Images, ApplyingATrainerKeepsTheNes2Header) {
  const Nes2Shape shape{.prg = kExp48k, .chr = 0x102, .mapper = 0x345, .byte10 = 0x21, .byte14 = 1,
                        .following = bytesOf("misc ROM")};
  const Bytes image = makeNes2Image(shape);
  const Bytes trainer = pattern(512, 77);
  TempDir dir;
  dir.write("GAME.NES", image);
  dir.write("GAME.TRN", trainer);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-jt", "game"}));
  Bytes header = slice(image, 0, 16);
  header[6] |= 0x04;
  EXPECT_EQ(concat({header, trainer, slice(image, 16, image.size() - 16)}), dir.read("GAME.NES"));
}

// The four faults of the old reading on the image of the report: 256 PRG
// pages (4 MiB), 16 CHR pages, mapper 5, byte 10 = 0x07; and a mapper above
// 15 that the old reading would have offered to spoil.
TEST(Nes2Images, TheReportedImageIsReadRight) {
  const Nes2Shape shape{.prg = 0x100, .chr = 16, .mapper = 5, .byte10 = 0x07};
  const Bytes image = makeNes2Image(shape);
  ASSERT_EQ(16u + 4194304 + 131072, image.size());
  TempDir dir;
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  run.keys().type("yyyy");  // an answer for every question the old reading asked
  EXPECT_EQ(0, run.run({"-c:e", "game"}));
  EXPECT_EQ("16kB ROM pages   : 256 (4096kB)", run.row(5));
  EXPECT_EQ("8kB VROM pages   : 16 (128kB)", run.row(6));
  EXPECT_EQ("5   Nintendo MMC5         some newer games, many Koei games", run.row(14));
  EXPECT_EQ(rowOf({{1, "PRG-RAM : 8kB"}, {21, "PRG-NVRAM : none"}, {44, "CHR-RAM : none"},
                   {62, "CHR-NVRAM : none"}}),
            run.row(16));
  EXPECT_EQ(std::vector<std::string>{}, questions(run.transcript()));
  EXPECT_EQ(4u, run.keys().pending());
  EXPECT_EQ(image, dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());

  TempDir high;
  const Bytes highMapper = makeNes2Image({.prg = 1, .chr = 1, .mapper = 0x41});
  high.write("GAME.NES", highMapper);
  QuarvoRun second(high.path());
  second.keys().type("yyyy");
  EXPECT_EQ(0, second.run({"-c:e", "game"}));
  EXPECT_EQ("65  Irem H3001            Aisenshi no Oshiete, Daiku no Gensan, Parman 2", second.row(14));
  EXPECT_EQ(std::vector<std::string>{}, questions(second.transcript()));
  EXPECT_EQ(highMapper, high.read("GAME.NES"));
}

// The mark with sizes the file cannot hold is no NES 2.0 header: read as
// today, junk and mapper question included.
TEST(Nes2Images, TheMarkWithSizesThatDoNotFitIsReadAsBefore) {
  Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .mapper = 0x40});
  image[7] = 0x48;  // the mark in byte 7
  image[9] = 0x01;  // 257 PRG pages the NES 2.0 way: far more than the file
  TempDir dir;
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  run.keys().type("nn");
  run.run({"game"});
  EXPECT_EQ("16kB ROM pages   : 1 (16kB)", run.row(5));
  EXPECT_EQ((std::vector<std::string>{"Remove it? (y/n) n", "Edit this header? (y/n) n"}),
            questions(run.transcript()));
  EXPECT_EQ(image, dir.read("GAME.NES"));
}

}  // namespace
}  // namespace quarvo::testing
