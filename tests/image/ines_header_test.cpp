/*
 * Checks the old iNES header format: how bytes 6 to 15 decode and encode, and where PRG and CHR
 * lie in the image. The header tests work on plain byte arrays, while the image and existence
 * tests write real files in a temporary directory and go through PosixFileSystem. The last test
 * pins the mapper catalogue's texts and their column layout.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "image/header_format.h"
#include "image/ines_header.h"
#include "image/mapper_catalogue.h"
#include "image/rom_image.h"
#include "support/image_builder.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Bytes 4 and 5 are fixed at 3 PRG and 4 CHR pages; `rest` fills bytes 8 to 15 and is zero when
// left out.
std::array<std::uint8_t, kHeaderSize> headerWith(std::uint8_t byte6, std::uint8_t byte7,
                                                 std::array<std::uint8_t, 8> rest = {}) {
  std::array<std::uint8_t, kHeaderSize> bytes = {'N', 'E', 'S', 0x1A, 3, 4, byte6, byte7};
  std::copy(rest.begin(), rest.end(), bytes.begin() + 8);
  return bytes;
}

TEST(InesHeader, DecodesEveryFieldOfBytes6And7) {
  // 0x4B has low bits 1011: mirroring, battery, no trainer, four-screen. Its high nibble 4 is the
  // mapper's low half and the 1 of 0x1F the high half, giving 0x14.
  const InesHeader h = inesFormat().decode(headerWith(0x4B, 0x1F, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(3, h.prgPages);
  EXPECT_EQ(4, h.chrPages);
  EXPECT_EQ(1, h.mirroring);
  EXPECT_EQ(1, h.battery);
  EXPECT_EQ(0, h.trainer);
  EXPECT_EQ(1, h.fourScreen);
  EXPECT_EQ(0x14, h.mapper);
  EXPECT_TRUE(h.isVsSystem());
  // The first entry is byte 7 masked to bits 1 to 3 (0x1F gives 0x0E); bytes 8 to 15 follow.
  const std::array<std::uint8_t, 9> reserved = {0x0E, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(reserved, h.reservedBytes);
  EXPECT_FALSE(h.isClean());
}

TEST(InesHeader, EncodesTheMapperIntoBothNibbles) {
  struct Case {
    int mapper;
    std::uint8_t byte6;
    std::uint8_t byte7;
  };
  // The low nibble goes to the top of byte 6 and the high one to the top of byte 7: 0xA3 gives
  // 0x30 and 0xA0.
  for (const Case& c : {Case{255, 0xF0, 0xF0}, Case{16, 0x00, 0x10}, Case{15, 0xF0, 0x00}, Case{0xA3, 0x30, 0xA0}}) {
    EXPECT_EQ(c.byte6, encodeByte6(0, 0, 0, 0, c.mapper)) << c.mapper;
    EXPECT_EQ(c.byte7, encodeByte7(0, c.mapper, 0)) << c.mapper;
  }
  EXPECT_EQ(0x0F, encodeByte6(1, 1, 1, 1, 0));
}

// Only bits 1 to 3 of the first argument survive. From 0xF1 nothing is left, so stale mapper or
// Vs. bits cannot leak in.
TEST(InesHeader, Byte7KeepsItsReservedBitsFromTheFileOnly) {
  EXPECT_EQ(0x0E, encodeByte7(0x0E, 0, 0));
  EXPECT_EQ(0x1F, encodeByte7(0xFF, 0x10, 1));
  EXPECT_EQ(0x00, encodeByte7(0xF1, 0, 0));
}

TEST(InesHeader, LayoutPositions) {
  struct Case {
    int trainer, prg, chr;
    std::uint64_t prgBase, chrBase, expected;
  };
  // With 2 PRG pages and 1 CHR page, CHR starts at 16 + 32768 = 32784 and the image ends 8192
  // later, at 40976.
  for (const Case& c : {Case{0, 0, 0, 16, 16, 16}, Case{1, 0, 0, 528, 528, 528}, Case{0, 2, 1, 16, 32784, 40976},
                        Case{1, 255, 255, 528, 528 + 255 * 16384ULL, 6267408}}) {
    const InesHeader h = inesFormat().withPages(InesHeader{}, c.trainer != 0, c.prg, c.chr);
    const ImageLayout layout = inesFormat().layout(h);
    EXPECT_EQ(c.prgBase, layout.prgBase());
    EXPECT_EQ(c.chrBase, layout.chrBase());
    EXPECT_EQ(c.expected, layout.size());
  }
}

TEST(RomImage, ShortFileReadsZerosAndHeaderWriteKeepsReservedBits) {
  TempDir dir;
  // A header of mapper 1 with the reserved bits of byte 7 set, cut short after byte 9.
  dir.write("SHORT.NES", ImageBuilder().pages(1, 2).mapper(1).flags7(0x0E).reserved({9, 9}).cutTo(10).build());
  PosixFileSystem fs(PosixFileSystem::Options{dir.path().string(), {}});
  auto image = openImage(fs, "SHORT.NES");
  InesHeader h = image->readHeader();
  EXPECT_EQ(1, h.mapper);
  const std::array<std::uint8_t, 9> reserved = {0x0E, 9, 9, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(reserved, h.reservedBytes);
  // Filled with 0xFF first, so the zeros must come from the read past the end.
  std::array<std::uint8_t, 2> past{0xFF, 0xFF};
  image->read(999, past);
  EXPECT_EQ((std::array<std::uint8_t, 2>{0, 0}), past);
  h.mapper = 0x21;
  h.hardwareType = 1;
  h.prgPages = 7;
  image->writeHeader(h);
  image->close();
  // Mapper 0x21 gives 0x10 in byte 6; byte 7 is 0x20, the kept 0x0E and the Vs. bit, so 0x2F. The
  // file stays ten bytes long.
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 7, 2, 0x10, 0x2F, 9, 9}), dir.read("SHORT.NES"));
}

// The check has a side effect: an empty file is deleted, while a one-byte file is left alone and a
// missing one is not created.
TEST(FileExists, CountsAnEmptyFileAsMissingAndDeletesIt) {
  TempDir dir;
  dir.write("EMPTY.NES", {});
  dir.write("ONE.NES", {1});
  PosixFileSystem fs(PosixFileSystem::Options{dir.path().string(), {}});
  EXPECT_FALSE(existsRemovingEmpty(fs, "MISSING.NES"));
  EXPECT_FALSE(dir.exists("MISSING.NES"));
  EXPECT_FALSE(existsRemovingEmpty(fs, "EMPTY.NES"));
  EXPECT_FALSE(dir.exists("EMPTY.NES"));
  EXPECT_TRUE(existsRemovingEmpty(fs, "ONE.NES"));
  EXPECT_TRUE(dir.exists("ONE.NES"));
}

TEST(MapperCatalogue, KnownNumbersAndTheGaps) {
  EXPECT_EQ("-                     16/32kB ROM + 8kB VROM games", mapperText(0));
  EXPECT_EQ("Taito C075            ???", mapperText(81));
  EXPECT_EQ("Buggy Nesticle MMC3   games hacked for Nesticle", mapperText(100));
  // A number without an entry gives an empty text, not an error.
  for (int gap : {13, 14, 27, 31, 35, 47, 49, 63, 94, 99, 101, 255}) EXPECT_EQ("", mapperText(gap)) << gap;
  std::size_t longest = 0;
  int named = 0;
  for (int n = 0; n < 256; ++n) {
    const std::string_view text = mapperText(n);
    if (text.empty()) continue;
    ++named;
    longest = std::max(longest, text.size());
    EXPECT_EQ(' ', text[21]) << n;  // the chipset column is 22 wide, the games follow at once
    EXPECT_NE(' ', text[22]) << n;
  }
  // Both totals are exact, so adding or dropping a catalogue entry means changing them here.
  EXPECT_EQ(60, named);
  EXPECT_EQ(69u, longest);
}

}  // namespace
}  // namespace quarvo::testing
