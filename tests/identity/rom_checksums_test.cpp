/*
 * Checks CRC-32 and SHA-1 sums over a cartridge image, from the raw accumulator up to one pass
 * over a file. Most tests build an image in memory from a 16-byte header and pattern bytes, hand
 * it to computeRomChecksums with a layout, and compare the results with sums made separately by
 * zlib and OpenSSL. The layout is passed in by the test, so the size bytes in the header stay
 * zero. MemoryFile notes its reads, which lets some tests check how the file is walked as well as
 * what comes out. The last tests cover joining CRCs, overlapping stretches and a file that ends
 * early.
 */
#include "identity/rom_checksums.h"

#include <gtest/gtest.h>

#include "base/block_size.h"

#include <cstdint>
#include <limits>
#include <string>

#include "identity/reference_sums.h"

namespace quarvo {
namespace {

using testing::ByteVector;
using testing::MemoryFile;
using testing::bytesOf;
using testing::patternBytes;
using testing::referenceCrc32Hex;
using testing::referenceSha1Hex;
using testing::stretch;

// The SHA-1 of no bytes at all, which differs from an all-zero digest.
constexpr const char* kEmptySha1 = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

// The sums of `sum` as hex, against those made with zlib and OpenSSL of `expected`.
void expectSumsOf(const Checksum& sum, const ByteVector& expected, const char* what) {
  EXPECT_EQ(crc32Hex(sum.crc32), referenceCrc32Hex(expected.data(), expected.size())) << what;
  EXPECT_EQ(sha1Hex(sum.sha1), referenceSha1Hex(expected.data(), expected.size())) << what;
  // The byte count shows where a range was cut, which two hex strings that differ would not.
  EXPECT_EQ(sum.bytes, expected.size()) << what;
}

// An empty range must give the sums of zero bytes: CRC-32 is 0, but SHA-1 is a full digest and not
// zeros.
void expectEmpty(const Checksum& sum, const char* what) {
  EXPECT_EQ(crc32Hex(sum.crc32), "00000000") << what;
  EXPECT_EQ(sha1Hex(sum.sha1), kEmptySha1) << what;
  EXPECT_EQ(sum.bytes, 0u) << what;
}

// The four magic bytes, padded with zeros to the 16 bytes that come before the trainer or PRG.
ByteVector header() {
  ByteVector bytes = bytesOf("NES\x1a");
  bytes.resize(16, 0);
  return bytes;
}

ByteVector join(std::initializer_list<ByteVector> pieces) {
  ByteVector out;
  for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// Fixed digests written as literals, so a mistake shared with the reference helpers cannot hide
// here.
TEST(RomChecksums, KnownValuesOfSmallData) {
  const std::string digits = "123456789";
  const Checksum sum = checksumOf(digits.data(), digits.size());
  EXPECT_EQ(crc32Hex(sum.crc32), "CBF43926");
  EXPECT_EQ(sha1Hex(sum.sha1), "F7C3BC1D808E04732ADF679965CCC34CA7AE3441");
  EXPECT_EQ(sum.bytes, 9u);

  const Checksum abc = checksumOf("abc", 3);
  EXPECT_EQ(sha1Hex(abc.sha1), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(crc32Hex(abc.crc32), "352441C2");

  // A null pointer is accepted when the length is 0.
  const Checksum none = checksumOf(nullptr, 0);
  EXPECT_EQ(crc32Hex(none.crc32), "00000000");
  EXPECT_EQ(sha1Hex(none.sha1), kEmptySha1);
}

TEST(RomChecksums, HexIsUpperCaseWithLeadingZeros) {
  EXPECT_EQ(crc32Hex(0x0000abcdu), "0000ABCD");
  EXPECT_EQ(crc32Hex(0xffffffffu), "FFFFFFFF");
  // A low first byte and a last byte ending in 0 show that each byte keeps both digits and its
  // place.
  Sha1Digest digest{};
  digest[0] = 0x0a;
  digest[19] = 0xf0;
  EXPECT_EQ(sha1Hex(digest), "0A000000000000000000000000000000000000F0");
}

TEST(RomChecksums, AccumulatorInPiecesEqualsOneGo) {
  const ByteVector data = patternBytes(100000, 3);
  ChecksumAccumulator sums;
  sums.add(data.data(), 1);
  // An empty piece in the middle must change nothing. The pieces are 1, 0, 65535 and 34464 bytes,
  // 100000 together.
  sums.add(data.data() + 1, 0);
  sums.add(data.data() + 1, 65535);
  sums.add(data.data() + 65536, data.size() - 65536);
  expectSumsOf(sums.finish(), data, "pieces");
}

// Each sum alone makes what both make together, and nothing of the other.
TEST(RomChecksums, EitherSumAlone) {
  const ByteVector data = patternBytes(70000, 5);
  ChecksumAccumulator both;
  ChecksumAccumulator crcOnly(ChecksumAccumulator::Sums::kCrc32Only);
  ChecksumAccumulator sha1Only(ChecksumAccumulator::Sums::kSha1Only);
  for (ChecksumAccumulator* sums : {&both, &crcOnly, &sha1Only}) sums->add(data.data(), data.size());
  const Checksum all = both.finish();
  const Checksum crc = crcOnly.finish();
  const Checksum sha1 = sha1Only.finish();
  EXPECT_EQ(all.crc32, crc.crc32);
  // A sum that was not asked for stays zero-filled; it is not the SHA-1 of empty data. The byte
  // count is kept all the same.
  EXPECT_EQ(Sha1Digest{}, crc.sha1);
  EXPECT_EQ(all.sha1, sha1.sha1);
  EXPECT_EQ(0u, sha1.crc32);
  EXPECT_EQ(data.size(), sha1.bytes);
}

// PRG and CHR make 24576 bytes, exactly 3 x 8192, with nothing after them, so all the ranges hold
// the same bytes.
TEST(RomChecksums, ImageWithoutTrainer) {
  const ByteVector prg = patternBytes(16384, 1);
  const ByteVector chr = patternBytes(8192, 2);
  MemoryFile file(join({header(), prg, chr}));
  const RomChecksums sums = computeRomChecksums(file, {.trainer = false, .prgBytes = 16384, .chrBytes = 8192});
  expectSumsOf(sums.prgChr, join({prg, chr}), "prgChr");
  expectSumsOf(sums.afterHeader, join({prg, chr}), "afterHeader");
  expectSumsOf(sums.whole8k, join({prg, chr}), "whole8k");
}

// With a trainer PRG starts at 16 + 512 = 528, and the 8 KiB units are counted from there, not
// from the end of the header.
TEST(RomChecksums, TrainerIsLeftOutOfPrgChrButNotOfAfterHeader) {
  const ByteVector trainer = patternBytes(512, 9);
  const ByteVector prg = patternBytes(32768, 1);
  const ByteVector chr = patternBytes(8192, 2);
  const ByteVector extra = patternBytes(100, 5);
  MemoryFile file(join({header(), trainer, prg, chr, extra}));
  const RomChecksums sums = computeRomChecksums(file, {.trainer = true, .prgBytes = 32768, .chrBytes = 8192});
  expectSumsOf(sums.prgChr, join({prg, chr}), "prgChr");
  expectSumsOf(sums.afterHeader, join({trainer, prg, chr, extra}), "afterHeader");
  // The 100 bytes past the data are no whole 8 KiB.
  expectSumsOf(sums.whole8k, join({prg, chr}), "whole8k");
}

TEST(RomChecksums, BytesPastTheStatedSizesCountInWholeEightKiB) {
  // 29576 bytes follow the header: prgChr stops at the stated 16384, whole8k at 3 x 8192 = 24576,
  // and afterHeader takes them all.
  const ByteVector data = patternBytes(3 * 8192 + 5000, 4);
  const ByteVector fileBytes = join({header(), data});
  MemoryFile file(fileBytes);
  // The header says 16 KiB of PRG and no CHR; the file holds 8 KiB more in whole units.
  const RomChecksums sums = computeRomChecksums(file, {.trainer = false, .prgBytes = 16384, .chrBytes = 0});
  expectSumsOf(sums.prgChr, stretch(data, 0, 16384), "prgChr");
  expectSumsOf(sums.afterHeader, data, "afterHeader");
  expectSumsOf(sums.whole8k, stretch(data, 0, 3 * 8192), "whole8k");
}

TEST(RomChecksums, FileShorterThanItsLayoutSumsWhatItHas) {
  const ByteVector data = patternBytes(20000, 6);
  MemoryFile file(join({header(), data}));
  const RomChecksums sums = computeRomChecksums(file, {.trainer = false, .prgBytes = 32768, .chrBytes = 8192});
  expectSumsOf(sums.prgChr, data, "prgChr");  // bytes (20000) < 40960 tells it was cut short
  expectSumsOf(sums.afterHeader, data, "afterHeader");
  // 20000 bytes hold two whole units, so whole8k ends at 16384 even though the layout states
  // 40960.
  expectSumsOf(sums.whole8k, stretch(data, 0, 16384), "whole8k");
}

TEST(RomChecksums, FileShorterThanHeaderOrTrainer) {
  {
    MemoryFile file(bytesOf("NES\x1a\x01"));
    const RomChecksums sums = computeRomChecksums(file, {.trainer = true, .prgBytes = 16384, .chrBytes = 8192});
    expectEmpty(sums.prgChr, "prgChr");
    expectEmpty(sums.afterHeader, "afterHeader");
    expectEmpty(sums.whole8k, "whole8k");
    // Five bytes do not reach the end of the header, so there is nothing to sum and the file must
    // not be read.
    EXPECT_TRUE(file.reads.empty());
  }
  {
    // The file ends at 316, before PRG would start at 528. The 300 trainer bytes count in
    // afterHeader, and the other ranges are empty rather than negative in length.
    const ByteVector partOfTrainer = patternBytes(300, 7);
    MemoryFile file(join({header(), partOfTrainer}));
    const RomChecksums sums = computeRomChecksums(file, {.trainer = true, .prgBytes = 16384, .chrBytes = 8192});
    expectEmpty(sums.prgChr, "prgChr");
    expectSumsOf(sums.afterHeader, partOfTrainer, "afterHeader");
    expectEmpty(sums.whole8k, "whole8k");
  }
  {
    MemoryFile file(ByteVector{});
    const RomChecksums sums = computeRomChecksums(file, {});
    expectEmpty(sums.afterHeader, "empty file");
  }
}

// Added in 64 bits, 16 + kMax wraps to 15, an end before the start. The range has to be held to
// the file's length, which leaves the 8192 bytes there are.
TEST(RomChecksums, HugeStatedSizesDoNotOverflow) {
  const ByteVector data = patternBytes(8192, 8);
  MemoryFile file(join({header(), data}));
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const RomChecksums sums = computeRomChecksums(file, {.trainer = false, .prgBytes = kMax, .chrBytes = kMax});
  expectSumsOf(sums.prgChr, data, "prgChr");
}

// The trainer and the 3 extra bytes keep the range ends off the block ends, so one block has to
// feed sums that start and stop inside it.
TEST(RomChecksums, OnePassInBlocksOfSixtyFourKiB) {
  const ByteVector trainer = patternBytes(512, 9);
  const ByteVector prg = patternBytes(131072, 1);
  const ByteVector chr = patternBytes(131072, 2);
  const ByteVector extra = patternBytes(3, 5);
  const ByteVector bytes = join({header(), trainer, prg, chr, extra});
  MemoryFile file(bytes);
  const RomChecksums sums = computeRomChecksums(file, {.trainer = true, .prgBytes = 131072, .chrBytes = 131072});
  expectSumsOf(sums.prgChr, join({prg, chr}), "prgChr");
  expectSumsOf(sums.afterHeader, join({trainer, prg, chr, extra}), "afterHeader");
  expectSumsOf(sums.whole8k, join({prg, chr}), "whole8k");

  // Each byte after the header is read once, in order, never more than a block at a time.
  ASSERT_EQ(kBlockSize, 65536u);
  std::uint64_t next = 16;
  for (const auto& [offset, n] : file.reads) {
    EXPECT_EQ(offset, next);
    EXPECT_LE(n, kBlockSize);
    // Adding the bytes asked for is right here because this file hands out all it is asked for.
    next += n;
  }
  EXPECT_EQ(next, bytes.size());
  // Rounded up, 262659 bytes take 5 reads: four full blocks and one of 515 bytes. Smaller reads
  // would pass the checks above but fail this one.
  EXPECT_EQ(file.reads.size(), (bytes.size() - 16 + kBlockSize - 1) / kBlockSize);
}

TEST(RomChecksums, ShortReadsGiveTheSameSums) {
  const ByteVector bytes = join({header(), patternBytes(512, 9), patternBytes(70000, 1)});
  MemoryFile whole(bytes);
  MemoryFile bits(bytes);
  // 777 divides neither 8192 nor 65536, so short reads end in the middle of units and blocks. The
  // reader has to go on from the bytes it got, not from those it asked for.
  bits.maxPerRead = 777;
  const ImageLayout layout{.trainer = true, .prgBytes = 65536, .chrBytes = 0};
  const RomChecksums a = computeRomChecksums(whole, layout);
  const RomChecksums b = computeRomChecksums(bits, layout);
  EXPECT_EQ(a.prgChr, b.prgChr);
  EXPECT_EQ(a.afterHeader, b.afterHeader);
  EXPECT_EQ(a.whole8k, b.whole8k);
}

// Only the length of the second stretch is passed, both to join two CRCs and to take the first out
// again. With n = 0 the second CRC is 0 and the joined one equals the first.
TEST(RomChecksums, CrcOfTwoStretchesFromEachOnesAndBack) {
  const ByteVector first = patternBytes(16, 3);
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{24576}, std::size_t{100000}}) {
    const ByteVector second = patternBytes(n, 4);
    const std::uint32_t a = testing::referenceCrc32(first.data(), first.size());
    const std::uint32_t b = testing::referenceCrc32(second.data(), second.size());
    const ByteVector both = join({first, second});
    const std::uint32_t ab = testing::referenceCrc32(both.data(), both.size());
    EXPECT_EQ(crc32OfBoth(a, b, n), ab) << n;
    EXPECT_EQ(crc32OfSecond(ab, a, n), b) << n;
  }
}

// The requests overlap and are not sorted by start. Ends are exclusive, so {16, 100} is 84 bytes,
// and each result is written through its pointer.
TEST(RomChecksums, StretchesOfSeveralStartsInOnePass) {
  const ByteVector bytes = patternBytes(200000, 5);
  MemoryFile file(bytes);
  Checksum a, b, c, d;
  const StretchRequest requests[] = {
      {16, 200000, &a}, {0, 70000, &b}, {16, 100, &c, ChecksumAccumulator::Sums::kCrc32Only}, {150000, 999999, &d}};
  sumStretches(file, requests);
  EXPECT_EQ(a, checksumOf(bytes.data() + 16, 200000 - 16));
  EXPECT_EQ(b, checksumOf(bytes.data(), 70000));
  EXPECT_EQ(c.crc32, testing::referenceCrc32(bytes.data() + 16, 84));
  EXPECT_EQ(c.bytes, 84u);
  EXPECT_EQ(d, checksumOf(bytes.data() + 150000, 50000)) << "an end past the file is its end";
  // One pass: each byte read once, in order.
  std::uint64_t next = 0;
  for (const auto& [offset, n] : file.reads) {
    EXPECT_EQ(offset, next);
    next += n;
  }
  // Together the requests cover the whole file, so the single pass must end at 200000 even though
  // one request names 999999.
  EXPECT_EQ(next, bytes.size());
}

// The file reports 100016 bytes but holds 1016, so a read comes back with 0 bytes before the
// reported end. That must throw, unlike a file whose true length is merely less than its layout.
TEST(RomChecksums, FileThatShrinksWhileReadIsAnError) {
  MemoryFile file(join({header(), patternBytes(1000, 1)}));
  file.claimLength(16 + 100000);
  EXPECT_THROW(computeRomChecksums(file, {.trainer = false, .prgBytes = 16384, .chrBytes = 0}), FsError);
}

}  // namespace
}  // namespace quarvo
