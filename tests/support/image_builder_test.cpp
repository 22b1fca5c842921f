// The image builder against bytes typed out here: the header fields, where
// the pieces go, the page patterns and spellings, and the damage.

#include "support/image_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/byte_pieces.h"

namespace quarvo::testing {
namespace {

constexpr std::size_t kPrgPageSize = ImageBuilder::kPrgPageSize;
constexpr std::size_t kChrPageSize = ImageBuilder::kChrPageSize;

TEST(ImageBuilder, ByDefaultOnePrgAndOneChrPageOfMapperZero) {
  const Bytes image = ImageBuilder().build();
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), slice(image, 0, 16));
  // The header, one 16384-byte PRG page and one 8192-byte CHR page make 24592 bytes, with nothing
  // after them.
  EXPECT_EQ(16 + 16384 + 8192u, image.size());
}

TEST(ImageBuilder, EachFieldGoesToItsBits) {
  const Bytes header = ImageBuilder()
                           .pages(2, 3)
                           .trainer()
                           .mapper(0x41)
                           .flags6(0x0B)
                           .flags7(0x03)
                           .reserved({'J', 'U', 'N', 'K'})
                           .header();
  // The mapper number is split over two bytes. The low digit of 0x41 goes to the top of byte 6,
  // where 0x10, the given 0x0B and the trainer's bit 0x04 make 0x1F; the high digit goes to the
  // top of byte 7, where 0x40 and 0x03 make 0x43.
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 2, 3, 0x1F, 0x43, 'J', 'U', 'N', 'K', 0, 0, 0, 0}), header);
  // Mapper 255 fills both top halves. Ten reserved bytes are given but the header has room for
  // eight, so 9 and 10 must neither show up nor lengthen it.
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 0, 0, 0xF0, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8}),
            ImageBuilder().pages(0, 0).mapper(255).reserved({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).header());
}

TEST(ImageBuilder, PiecesFollowTheHeaderInOrder) {
  const ImageBuilder built = ImageBuilder().pages(2, 1).trainer().footer({7, 8, 9});
  const Bytes image = built.build();
  EXPECT_EQ(16u + 512, built.prgStart());
  EXPECT_EQ(16u + 512 + 2 * kPrgPageSize, built.chrStart());
  EXPECT_EQ(16u + 512 + 2 * kPrgPageSize + kChrPageSize, built.footerStart());
  EXPECT_EQ(built.footerStart() + 3, built.undamagedSize());
  // Stops here on a wrong size, since the slices below rely on these offsets: 16 + 512 + 32768 +
  // 8192 + 3 = 41491.
  ASSERT_EQ(built.undamagedSize(), image.size());
  EXPECT_EQ((Bytes{7, 8, 9}), slice(image, built.footerStart(), 3));
  // Every page, and the trainer, holds a pattern of its own.
  const Bytes trainer = slice(image, 16, 512);
  const Bytes prg0 = slice(image, built.prgStart(), kPrgPageSize);
  const Bytes prg1 = slice(image, built.prgStart() + kPrgPageSize, kPrgPageSize);
  const Bytes chr0 = slice(image, built.chrStart(), kChrPageSize);
  EXPECT_NE(prg0, prg1);
  // Cut to the shorter length first: pieces of different lengths are unequal anyway, which would
  // prove nothing about their patterns.
  EXPECT_NE(slice(prg0, 0, 512), trainer);
  EXPECT_NE(slice(prg0, 0, kChrPageSize), chr0);
}

TEST(ImageBuilder, GivenContentsSetThePageCounts) {
  const Bytes prg = pattern(kPrgPageSize + 1, 1);  // one byte into a second page
  const Bytes chr = pattern(3 * kChrPageSize, 2);
  const Bytes trainer = {1, 2, 3};
  const Bytes image = ImageBuilder().trainer(trainer).prg(prg).chr(chr).build();
  // 16385 bytes of PRG are counted as two pages, rounded up; the 0x04 in byte 6 is the trainer's
  // bit.
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 2, 3, 0x04, 0}), slice(image, 0, 8));
  // The three trainer bytes are filled up with zeros to 512, but the second PRG page is not filled
  // up: the CHR data begins right after its single byte.
  EXPECT_EQ(concat({slice(image, 0, 16), trainer, zeros(509), prg, chr}), image);
  // A page count set afterwards changes byte 4 alone.
  const Bytes recounted = ImageBuilder().prg(prg).chr(chr).prgPages(9).build();
  EXPECT_EQ(9, recounted[4]);
  // The size follows the data and not the count: 16 + 16385 + 24576 = 40977 bytes, though byte 4
  // says nine pages.
  EXPECT_EQ(16 + prg.size() + chr.size(), recounted.size());
}

TEST(ImageBuilder, MakeImageIsTheBuilderOfTheSameShape) {
  const ImageShape shape{.prgPages = 3, .chrPages = 2, .trainer = true, .mapper = 0x5A, .byte6Flags = 0x09,
                         .byte7Low = 0x0E, .reserved = {9, 8, 7}, .footer = {1, 2}};
  const Bytes chained = ImageBuilder()
                            .pages(3, 2)
                            .trainer()
                            .mapper(0x5A)
                            .flags6(0x09)
                            .flags7(0x0E)
                            .reserved({9, 8, 7})
                            .footer({1, 2})
                            .build();
  EXPECT_EQ(chained, makeImage(shape));
  EXPECT_EQ(chained, ImageBuilder(shape).build());
  // The checks above only show that the three ways agree, so the bytes are pinned here: 0xA0, 0x09
  // and the trainer's 0x04 make 0xAD, and 0x50 with 0x0E makes 0x5E.
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 3, 2, 0xAD, 0x5E, 9, 8, 7, 0, 0, 0, 0, 0}), slice(chained, 0, 16));
}

TEST(ImageBuilder, SpelledPagesRepeatWhereTheLettersDo) {
  constexpr std::size_t kPrgHalf = kPrgPageSize / 2;
  constexpr std::size_t kChrHalf = kChrPageSize / 2;
  // A letter spells half a page and a space parts the pages, so this gives the PRG halves X Y X Y
  // X 0 and the CHR halves A B C A.
  const ImageBuilder built = ImageBuilder().trainer().spellPages("XY XY X0", "AB CA");
  const Bytes image = built.build();
  EXPECT_EQ(3, image[4]);
  EXPECT_EQ(2, image[5]);
  ASSERT_EQ(16 + 512 + 6 * kPrgHalf + 4 * kChrHalf, image.size());
  const auto half = [&](std::size_t start, std::size_t index, std::size_t size) {
    return slice(image, start + index * size, size);
  };
  const std::size_t prg = built.prgStart();
  const std::size_t chr = built.chrStart();
  EXPECT_EQ(half(prg, 0, kPrgHalf), half(prg, 2, kPrgHalf));  // X and X
  EXPECT_EQ(half(prg, 1, kPrgHalf), half(prg, 3, kPrgHalf));  // Y and Y
  EXPECT_EQ(zeros(kPrgHalf), half(prg, 5, kPrgHalf));         // 0
  const Bytes x = half(prg, 0, kPrgHalf);
  const Bytes y = half(prg, 1, kPrgHalf);
  // Checked at each position and not just as a whole: a single byte is then enough to tell X from
  // Y, or X from the zero half.
  for (std::size_t i = 0; i < kPrgHalf; ++i) {
    ASSERT_NE(x[i], y[i]) << "byte " << i;
    ASSERT_NE(0, x[i]) << "byte " << i;
  }
  EXPECT_EQ(half(chr, 0, kChrHalf), half(chr, 3, kChrHalf));  // A and A
  EXPECT_EQ(spelledHalves("AB CA", kChrHalf), slice(image, chr, 4 * kChrHalf));
  EXPECT_EQ(spelledHalves("T", 512), slice(image, 16, 512));
}

TEST(ImageBuilder, DamageIsDoneInTheOrderAskedFor) {
  const Bytes whole = ImageBuilder().pages(1, 0).footer({1, 2, 3}).build();
  ASSERT_EQ(16 + kPrgPageSize + 3, whole.size());

  Bytes expected = whole;
  expected[4] = 7;
  // Offset 20 is the fifth PRG byte, after the 16 of the header; 0x81 flips its top and bottom
  // bits.
  expected[20] ^= 0x81;
  EXPECT_EQ(expected, ImageBuilder().pages(1, 0).footer({1, 2, 3}).setByte(4, 7).flipBits(20, 0x81).build());

  // cutTo() takes the length to keep, cutShort() the number of bytes to drop. A length past the
  // end pads with zeros instead.
  EXPECT_EQ(slice(whole, 0, 10), ImageBuilder().pages(1, 0).footer({1, 2, 3}).cutTo(10).build());
  EXPECT_EQ(slice(whole, 0, whole.size() - 2), ImageBuilder().pages(1, 0).footer({1, 2, 3}).cutShort(2).build());
  EXPECT_EQ(concat({whole, zeros(5)}), ImageBuilder().pages(1, 0).footer({1, 2, 3}).cutTo(whole.size() + 5).build());
  // A byte set past the end lengthens the image with zeros up to it.
  EXPECT_EQ(concat({slice(whole, 0, 10), zeros(2), Bytes{0xAA, 0xBB}}),
            ImageBuilder().pages(1, 0).footer({1, 2, 3}).cutTo(10).setBytes(12, {0xAA, 0xBB}).build());
  // Cut after the change, the change is gone with the rest.
  EXPECT_EQ(slice(whole, 0, 10), ImageBuilder().pages(1, 0).footer({1, 2, 3}).setByte(12, 0).cutTo(10).build());
  // header() shows the damage as well: byte 7 is the one set, and the cut leaves ten bytes instead
  // of sixteen.
  EXPECT_EQ((Bytes{'N', 'E', 'S', 0x1A, 1, 0, 0, 0x0E, 0, 0}),
            ImageBuilder().pages(1, 0).setByte(7, 0x0E).cutTo(10).header());
}

TEST(ImageBuilder, AddedFooterBytesFollowTheFooter) {
  const Bytes image = ImageBuilder().pages(0, 0).footer({1}).addFooter({2, 3}).addFooter({4}).build();
  // Without trainer or pages the footer starts at 16, and the added bytes keep the order of the
  // calls.
  EXPECT_EQ((Bytes{1, 2, 3, 4}), slice(image, 16, 4));
  EXPECT_EQ(20u, image.size());
}

}  // namespace
}  // namespace quarvo::testing
