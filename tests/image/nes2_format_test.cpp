// NES 2.0 headers: which headers are NES 2.0, every field decoded, sizes in
// both forms (and hostile exponents), the bytes written back, and the layout
// with what follows CHR.

#include <gtest/gtest.h>

#include <algorithm>

#include "image/header_format.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

HeaderBytes headerBytes(const Bytes& bytes) {
  HeaderBytes header{};
  std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  return header;
}

HeaderBytes headerOf(const Nes2Shape& shape) { return headerBytes(nes2Header(shape)); }

// The length the image of `shape` needs: header, trainer, PRG and CHR.
std::uint64_t neededLength(const Nes2Shape& shape) {
  return 16 + ((shape.byte6Flags & 4) ? 512 : 0) + nes2AreaBytes(shape.prg, 16384) + nes2AreaBytes(shape.chr, 8192);
}

// A marked header is NES 2.0 when that reading explains the file: its sizes
// fit, the file is a header alone, or they miss the file's length by less
// than the old reading's sizes do.
TEST(Nes2Format, AMarkedHeaderIsNes2WhenThatReadingExplainsTheFile) {
  const Nes2Shape big{.prg = 0x100, .chr = 16, .mapper = 5, .byte10 = 0x07};
  const Nes2Shape withTrainer{.prg = 2, .chr = 0, .byte6Flags = 0x04};
  const Nes2Shape exponent{.prg = 0xF00 | 14 << 2 | 1, .chr = 0xF00 | 10 << 2};
  // 300 PRG pages and 4 CHR pages; the old reading: 44 and 4 (753,680 bytes).
  const Nes2Shape truncated{.prg = 300, .chr = 4};
  const std::uint64_t oldReading = 16 + 44 * 16384 + 4 * 8192;
  // The old reading of `big` is 0 PRG and 16 CHR pages.
  const std::uint64_t bigOldReading = 16 + 16 * 8192;
  const struct {
    const char* what;
    HeaderBytes bytes;
    std::uint64_t fileLength;
    bool nes2;
  } cases[] = {
      {"4 MiB of PRG in a file that holds it", headerOf(big), neededLength(big), true},
      {"... and a footer after it", headerOf(big), neededLength(big) + 100, true},
      {"... one byte short: the old reading misses by 4 MiB", headerOf(big), neededLength(big) - 1, true},
      {"... the file as long as the old reading", headerOf(big), bigOldReading, false},
      {"... just nearer the old reading", headerOf(big), (neededLength(big) + bigOldReading) / 2 - 1, false},
      {"... just nearer the NES 2.0 reading", headerOf(big), (neededLength(big) + bigOldReading) / 2 + 1, true},
      {"a trainer counts", headerOf(withTrainer), neededLength(withTrainer), true},
      {"... one byte short, as both readings are", headerOf(withTrainer), neededLength(withTrainer) - 1, false},
      {"exponent-form sizes", headerOf(exponent), neededLength(exponent), true},
      {"a bare header with zero sizes", headerOf({.prg = 0, .chr = 0}), 16, true},
      {"a header alone stating a page", headerOf({.prg = 1, .chr = 0}), 16, true},
      {"... one byte more", headerOf({.prg = 1, .chr = 0}), 17, false},
      {"a dump one byte short whose old reading fits with a footer", headerOf(truncated),
       neededLength(truncated) - 1, true},
      {"... the old reading's length exactly", headerOf(truncated), oldReading, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.nes2 ? &nes2Format() : &inesFormat(), &formatOf(c.bytes, c.fileLength)) << c.what;
  }
}

TEST(Nes2Format, HeadersWithoutTheMarkStayOldFormat) {
  const std::uint64_t huge = std::uint64_t{1} << 40;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a clean old header", {'N', 'E', 'S', 0x1A, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"DiskDude! over bytes 7-15", {'N', 'E', 'S', 0x1A, 1, 1, 0, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}},
      {"bits 3-2 of byte 7 both set", {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"bit 2 of byte 7 alone", {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(&inesFormat(), &formatOf(headerBytes(c.bytes), huge)) << c.what;
}

// A hostile exponent (up to 63) gives a size as large as it is, or, beyond
// 64 bits, the largest value: no size and no sum of sizes wraps round to a
// small one, so such a header is never NES 2.0, even for the largest file.
TEST(Nes2Format, ExponentsUpTo63NeverWrap) {
  const std::uint64_t largest = ~std::uint64_t{0};
  const std::uint64_t largestFile = largest >> 1;  // a file length is a signed 64-bit number
  for (int exponent = 0; exponent < 64; ++exponent) {
    for (int multiplier = 0; multiplier < 4; ++multiplier) {
      SCOPED_TRACE(std::to_string(exponent) + "," + std::to_string(multiplier));
      const int field = 0xF00 | exponent << 2 | multiplier;
      const auto odd = static_cast<std::uint64_t>(2 * multiplier + 1);
      const bool fits64 = odd <= (largest >> exponent);
      const std::uint64_t bytes = fits64 ? (std::uint64_t{1} << exponent) * odd : largest;
      const InesHeader h = nes2Format().decode(headerOf({.prg = field, .chr = field}));
      const ImageLayout layout = nes2Format().layout(h);
      EXPECT_EQ(bytes, layout.prgBytes);
      EXPECT_EQ(bytes, layout.chrBytes);
      EXPECT_GE(layout.chrEnd(), layout.prgBytes);
      EXPECT_GE(layout.chrEnd(), layout.chrBytes);
      EXPECT_GE(layout.size(), layout.chrEnd());
      // Beyond the largest file, the NES 2.0 reading still misses it by less
      // than the old one (at most 255 pages) when it is less than twice as long.
      const bool fitsTheLargestFile = bytes <= largestFile - 16;
      const std::uint64_t oldMiss = largestFile - 16 - static_cast<std::uint64_t>(field & 0xFF) * 16384;
      const bool nearer = !fitsTheLargestFile && bytes - (largestFile - 16) < oldMiss;
      EXPECT_EQ(fitsTheLargestFile || nearer ? &nes2Format() : &inesFormat(),
                &formatOf(headerOf({.prg = field, .chr = 0}), largestFile));
      if (exponent >= 40) {
        EXPECT_EQ(&inesFormat(), &formatOf(headerOf({.prg = field, .chr = field}), 1 << 30));
      }
    }
  }
}

TEST(Nes2Format, DecodesEveryField) {
  const Nes2Shape shape{.prg = 0x312, .chr = 0x2A0, .mapper = 0xABC, .submapper = 9, .byte6Flags = 0x0B,
                        .console = 1, .byte10 = 0x97, .byte11 = 0x5F, .byte12 = 0xFE, .byte13 = 0x63,
                        .byte14 = 0xFE, .byte15 = 0xFF};
  const InesHeader h = nes2Format().decode(headerOf(shape));
  EXPECT_EQ(0x312, h.prgPages);
  EXPECT_EQ(0x2A0, h.chrPages);
  EXPECT_EQ(1, h.mirroring);
  EXPECT_EQ(1, h.battery);
  EXPECT_EQ(0, h.trainer);
  EXPECT_EQ(1, h.fourScreen);
  EXPECT_EQ(0xABC, h.mapper);
  EXPECT_EQ(9, h.submapper);
  EXPECT_EQ(1, h.hardwareType);
  EXPECT_TRUE(h.isVsSystem());
  EXPECT_EQ(7, h.prgRamShift);
  EXPECT_EQ(9, h.prgNvramShift);
  EXPECT_EQ(15, h.chrRamShift);
  EXPECT_EQ(5, h.chrNvramShift);
  EXPECT_EQ(2, h.timing);
  EXPECT_EQ(3, h.vsPpu);
  EXPECT_EQ(6, h.vsHardware);
  EXPECT_EQ(2, h.miscRoms);
  EXPECT_EQ(63, h.expansionDevice);
  EXPECT_TRUE(h.isClean());
  EXPECT_FALSE(nes2Format().hasJunk(h));
  EXPECT_FALSE(nes2Format().mapperDoubtful(h));
  EXPECT_EQ(&nes2Format(), h.format);
}

TEST(Nes2Format, ConsoleTypes) {
  const struct {
    int console;
    std::uint8_t byte13;
    int hardwareType;
  } cases[] = {{0, 0x00, 0}, {1, 0x52, 1}, {2, 0x00, 2}, {3, 0x00, 3}, {3, 0x0A, 13}, {3, 0xFF, 18}};
  for (const auto& c : cases) {
    const InesHeader h = nes2Format().decode(headerOf({.console = c.console, .byte13 = c.byte13}));
    EXPECT_EQ(c.hardwareType, h.hardwareType) << c.console << "," << int(c.byte13);
  }
}

// Every header decodes and encodes back to its own bytes, and writes bytes 4-15.
TEST(Nes2Format, EncodingGivesTheBytesBack) {
  for (int b7 : {0x08, 0x09, 0x0A, 0x0B, 0xF8, 0x5B}) {
    for (int other : {0x00, 0xFF, 0xA5, 0x5A, 0x3C}) {
      HeaderBytes bytes{'N', 'E', 'S', 0x1A};
      for (int i = 4; i < 16; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(other + i * 17);
      bytes[7] = static_cast<std::uint8_t>(b7);
      EXPECT_EQ(bytes, nes2Format().encode(nes2Format().decode(bytes))) << b7 << "," << other;
    }
  }
  EXPECT_EQ((std::pair<int, int>{4, 12}), nes2Format().storedBytes());
}

// A changed field changes only its own bits.
TEST(Nes2Format, AChangedFieldChangesOnlyItsBits) {
  const HeaderBytes before = headerOf({.prg = 0x123, .chr = 0x045, .mapper = 0x321, .submapper = 4,
                                       .byte6Flags = 0x01, .console = 1, .byte10 = 0x12, .byte11 = 0x34,
                                       .byte12 = 0xF1, .byte13 = 0x25, .byte14 = 0xF0, .byte15 = 0xC7});
  const InesHeader h = nes2Format().decode(before);
  const auto changed = [&](auto change) {
    InesHeader copy = h;
    change(copy);
    return nes2Format().encode(copy);
  };
  const auto with = [&](std::initializer_list<std::pair<int, int>> bytes) {
    HeaderBytes after = before;
    for (const auto& [at, value] : bytes) after[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
    return after;
  };
  EXPECT_EQ(with({{4, 0x00}, {9, 0x0F}}), changed([](InesHeader& c) { c.prgPages = 0xF00; }));
  EXPECT_EQ(with({{5, 0xFF}, {9, 0xE1}}), changed([](InesHeader& c) { c.chrPages = 0xEFF; }));
  EXPECT_EQ(with({{6, 0xF1}, {7, 0xE9}, {8, 0x4F}}), changed([](InesHeader& c) { c.mapper = 0xFEF; }));
  EXPECT_EQ(with({{8, 0xF3}}), changed([](InesHeader& c) { c.submapper = 15; }));
  EXPECT_EQ(with({{7, 0x2A}}), changed([](InesHeader& c) { c.hardwareType = 2; }));
  EXPECT_EQ(with({{7, 0x2B}, {13, 0x2C}}), changed([](InesHeader& c) { c.hardwareType = 3 + 12; }));
  EXPECT_EQ(with({{10, 0x1F}}), changed([](InesHeader& c) { c.prgRamShift = 15; }));
  EXPECT_EQ(with({{11, 0x04}}), changed([](InesHeader& c) { c.chrNvramShift = 0; }));
  EXPECT_EQ(with({{12, 0xF3}}), changed([](InesHeader& c) { c.timing = 3; }));
  EXPECT_EQ(with({{13, 0x29}}), changed([](InesHeader& c) { c.vsPpu = 9; }));
  EXPECT_EQ(with({{13, 0x65}}), changed([](InesHeader& c) { c.vsHardware = 6; }));
  EXPECT_EQ(with({{14, 0xF3}}), changed([](InesHeader& c) { c.miscRoms = 3; }));
  EXPECT_EQ(with({{15, 0xFF}}), changed([](InesHeader& c) { c.expansionDevice = 63; }));
  EXPECT_EQ(with({{6, 0x15}}), changed([](InesHeader& c) { c.trainer = 1; }));
}

TEST(Nes2Format, LayoutInBytes) {
  const struct {
    const char* what;
    Nes2Shape shape;
    ImageLayout layout;
  } cases[] = {
      {"page counts", {.prg = 2, .chr = 1}, {.prgBytes = 32768, .chrBytes = 8192}},
      {"above 255 pages", {.prg = 0x100, .chr = 0x310}, {.prgBytes = 256 * 16384, .chrBytes = 0x310 * 8192}},
      {"the largest page counts", {.prg = 0xEFF, .chr = 0xEFF},
       {.prgBytes = 0xEFFull * 16384, .chrBytes = 0xEFFull * 8192}},
      {"exponent form", {.prg = 0xF00 | 14 << 2 | 1, .chr = 0xF00 | 10 << 2 | 3},
       {.prgBytes = 3 * 16384, .chrBytes = 7 * 1024}},
      {"a trainer", {.prg = 1, .chr = 0, .byte6Flags = 0x04}, {.trainer = true, .prgBytes = 16384}},
      {"misc ROMs: the rest of the file", {.prg = 1, .chr = 0, .byte14 = 1},
       {.prgBytes = 16384, .followingToEnd = true}},
      {"PlayChoice-10: INST-ROM and PROM", {.prg = 1, .chr = 1, .console = 2},
       {.prgBytes = 16384, .chrBytes = 8192, .followingBytes = 8192 + 32}},
      {"PlayChoice-10 with misc ROMs: the rest", {.prg = 1, .chr = 1, .console = 2, .byte14 = 2},
       {.prgBytes = 16384, .chrBytes = 8192, .followingToEnd = true}},
      {"a Vs. System has nothing after CHR", {.prg = 1, .chr = 1, .console = 1},
       {.prgBytes = 16384, .chrBytes = 8192}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout, nes2Format().layout(nes2Format().decode(headerOf(c.shape)))) << c.what;
  }
}

// New sizes go in as page counts (low byte and high nibble); a size that
// stays keeps its field as stored, in exponent form too.
TEST(Nes2Format, WithSizesWritesPageCountsAndKeepsWhatStays) {
  const Nes2Shape shape{.prg = 0xF00 | 16 << 2 | 1, .chr = 0x1FF, .byte6Flags = 0x01, .byte13 = 0x77};
  const InesHeader h = nes2Format().decode(headerOf(shape));
  const auto bytesFor = [&](bool trainer, std::uint64_t prg, std::uint64_t chr) {
    return nes2Format().encode(nes2Format().withSizes(h, trainer, prg, chr));
  };
  HeaderBytes same = headerOf(shape);
  EXPECT_EQ(same, bytesFor(false, 3 * 65536, 0x1FF * 8192));
  HeaderBytes trainer = same;
  trainer[6] |= 0x04;
  EXPECT_EQ(trainer, bytesFor(true, 3 * 65536, 0x1FF * 8192));
  HeaderBytes prgCut = same;
  prgCut[4] = 6;
  prgCut[9] = 0x10;  // the CHR nibble stays
  EXPECT_EQ(prgCut, bytesFor(false, 6 * 16384, 0x1FF * 8192));
  HeaderBytes chrCut = same;
  chrCut[5] = 0x80;
  chrCut[9] = 0x0F;  // the PRG nibble (exponent form) stays
  EXPECT_EQ(chrCut, bytesFor(false, 3 * 65536, 0x80 * 8192));
  // A size beyond the page counts goes in exponent form.
  const InesHeader large = nes2Format().withSizes(h, false, std::uint64_t{5} << 30, 0);
  EXPECT_EQ(std::uint64_t{5} << 30, nes2Format().layout(large).prgBytes);
}

TEST(Nes2Format, FieldsAndRanges) {
  const auto fields = nes2Format().fields();
  ASSERT_EQ(18u, fields.size());
  EXPECT_EQ(FieldId::kPrgPages, fields[0].id);
  EXPECT_EQ(0xEFF, fields[0].maximum);
  EXPECT_EQ(4, fields[0].entryDigits);
  EXPECT_EQ(FieldId::kConsoleType, fields[6].id);
  EXPECT_EQ(FieldId::kMapper, fields[7].id);
  EXPECT_EQ(4095, fields[7].maximum);
  EXPECT_EQ(4, fields[7].entryDigits);
  EXPECT_EQ(0xEFF, nes2Format().largestPageCount());
  EXPECT_EQ("NES 2.0", nes2Format().name());
}

// The old format's reading of a header is the same as before whatever byte 7 holds.
TEST(Nes2Format, OldFormatHeadersDecodeAsBefore) {
  const HeaderBytes bytes = {'N', 'E', 'S', 0x1A, 3, 4, 0x4B, 0x18, 1, 2, 3, 4, 5, 6, 7, 8};
  // The old reading fits the file exactly: old format.
  const InesHeader h = decodeHeader(bytes, 16 + 3 * 16384 + 4 * 8192);
  EXPECT_EQ(&inesFormat(), h.format);
  EXPECT_EQ(3, h.prgPages);
  EXPECT_EQ(0x14, h.mapper);
  EXPECT_TRUE(inesFormat().hasJunk(h));
  EXPECT_EQ(0, h.submapper);
  EXPECT_EQ(0, h.hardwareType);
}

}  // namespace
}  // namespace quarvo::testing
