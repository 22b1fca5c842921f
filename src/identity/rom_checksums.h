#pragma once
// The checksums that identify a ROM image in the game catalogues, all made in
// one pass over the file in 64 KiB blocks: memory stays the same whatever the
// size of the file.
//
// Three stretches of the file are summed, each with CRC32 and SHA-1:
//
//   prgChr      the PRG and CHR data as the header states them: the bytes
//               after the 16-byte header and, when there is one, the 512-byte
//               trainer, for PRG bytes + CHR bytes. A file that ends sooner
//               gives the sums of the bytes it has (never padding), and
//               `bytes` tells how many those were, so a caller can see the
//               stretch was cut short (bytes < prg + chr).
//   afterHeader everything after the 16-byte header, trainer and any bytes
//               past the stated data included: the headerless convention of
//               the common ROM catalogues.
//   whole8k     everything after the header and the trainer, cut down to a
//               whole number of 8 KiB: the key to try when the header
//               under-states its sizes.
//
// A file shorter than its header, or than header and trainer, gives empty
// stretches (CRC32 00000000, SHA-1 DA39A3EE...). Hex is in upper case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/file_system.h"
#include "image/image_layout.h"

namespace quarvo {

inline constexpr std::uint64_t kChecksumCutBytes = 8 * 1024;  // the unit of the whole8k stretch

using Sha1Digest = std::array<std::uint8_t, 20>;

// The sums of one stretch of bytes.
struct Checksum {
  std::uint32_t crc32 = 0;
  Sha1Digest sha1{};
  std::uint64_t bytes = 0;  // how many bytes were summed

  bool operator==(const Checksum&) const = default;
};

struct RomChecksums {
  Checksum prgChr;
  Checksum afterHeader;
  Checksum whole8k;
};

// 8 upper-case hex digits ("CBF43926").
std::string crc32Hex(std::uint32_t crc32);
// 40 upper-case hex digits.
std::string sha1Hex(const Sha1Digest& sha1);

// CRC32 and SHA-1 of bytes fed in pieces.
class ChecksumAccumulator {
 public:
  // Both sums, or the CRC32 alone (cheap: enough to see whether a database
  // can know the bytes at all; the SHA-1 stays zero), or the SHA-1 alone
  // (for bytes whose CRC32 is known already; the CRC32 stays zero).
  enum class Sums { kCrc32AndSha1, kCrc32Only, kSha1Only };
  explicit ChecksumAccumulator(Sums sums = Sums::kCrc32AndSha1);
  ~ChecksumAccumulator();
  ChecksumAccumulator(ChecksumAccumulator&&) noexcept;
  ChecksumAccumulator& operator=(ChecksumAccumulator&&) noexcept;

  void add(const void* data, std::size_t n);
  // The sums of everything added. Once only: add nothing after it.
  Checksum finish();
  // The sums of everything added so far; adding may go on.
  Checksum snapshot() const;

 private:
  struct Sha1State;
  std::uint32_t crc32_;
  bool withCrc32_;
  std::uint64_t bytes_ = 0;
  std::unique_ptr<Sha1State> sha1_;
};

// CRC32 and SHA-1 of the bytes at hand.
Checksum checksumOf(const void* data, std::size_t n);

// The CRC32 of two stretches one after the other, from the CRC32s of each
// and the second's length; and the CRC32 of the second, from the whole's,
// the first's and the second's length. No byte is read again.
std::uint32_t crc32OfBoth(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes);
std::uint32_t crc32OfSecond(std::uint32_t both, std::uint32_t first, std::uint64_t secondBytes);

// Something that looks at the bytes of the checksums' pass as they go by.
class BlockObserver {
 public:
  virtual ~BlockObserver() = default;
  // The `n` bytes at file offset `offset`; blocks come in file order.
  virtual void take(std::uint64_t offset, const std::uint8_t* bytes, std::size_t n) = 0;
};

// A stretch [begin, end) of a file, and where its sums go.
struct StretchRequest {
  std::uint64_t begin;
  std::uint64_t end;
  Checksum* out;
  ChecksumAccumulator::Sums sums = ChecksumAccumulator::Sums::kCrc32AndSha1;
};

// The sums of every stretch, made in one pass over the file from the first
// stretch's start to the last one's end, one block of kBlockSize at a time;
// stretches that start at one byte share one running sum, so each byte is
// summed once for each start. Positions past the file's end (its length
// when the pass begins) count as the end; an empty stretch gets the sums of
// no bytes. A file that turns out shorter while it is read throws FsError
// (kOther), and a failing read throws what the file threw. An observer sees
// every block of the pass.
void sumStretches(File& file, std::span<const StretchRequest> requests, BlockObserver* observer = nullptr);

// The three sums of an image file, read from its start to its end once, one
// block of kBlockSize at a time. The length is taken when the pass
// begins; a file that turns out shorter while it is read throws FsError
// (kOther), and a failing read throws what the file threw. An observer sees
// every block read (everything after the header).
RomChecksums computeRomChecksums(File& file, const ImageLayout& layout,
                                 ChecksumAccumulator::Sums sums = ChecksumAccumulator::Sums::kCrc32AndSha1,
                                 BlockObserver* observer = nullptr);

}  // namespace quarvo
