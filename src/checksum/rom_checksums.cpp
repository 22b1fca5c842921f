/*
 * Makes the CRC-32 and SHA-1 of an image's parts in a single pass over the file.
 * computeRomChecksums reads it block by block and hands every block to three stretches, each of
 * which picks out its own bytes and feeds its ChecksumAccumulator. An accumulator takes data
 * through add in order and gives its result through finish, once. Failures of the crypto library
 * throw std::runtime_error, a file that shrinks meanwhile FsError.
 */
#include "checksum/rom_checksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace quarvo {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Stops at the largest value instead of wrapping, so sizes too large to add still reach past the
// end of the file and are clipped to its length; a wrapped sum would give a short stretch.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A stretch [begin, end) of the file and the sums of it.
struct Stretch {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  ChecksumAccumulator sums;

  // Feeds the part of the block at `offset` that lies inside the stretch.
  void take(std::uint64_t offset, const std::uint8_t* block, std::size_t n) {
    const std::uint64_t from = std::max(begin, offset);
    const std::uint64_t to = std::min(end, offset + n);
    if (from < to) sums.add(block + (from - offset), static_cast<std::size_t>(to - from));
  }
};

}  // namespace

// Fills the digits from the right, lowest four bits first, and leaves leading zeros: 0x1A2B gives
// "00001A2B".
std::string crc32Hex(std::uint32_t crc32) {
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHexDigits[crc32 & 0xF];
    crc32 >>= 4;
  }
  return out;
}

std::string sha1Hex(const Sha1Digest& sha1) {
  std::string out;
  out.reserve(sha1.size() * 2);
  for (std::uint8_t byte : sha1) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
  }
  return out;
}

struct ChecksumAccumulator::Sha1State {
  EVP_MD_CTX* context = nullptr;
  // Also runs when the accumulator's constructor throws, since sha1_ is built by then; freeing a
  // null context does nothing.
  ~Sha1State() { EVP_MD_CTX_free(context); }
};

ChecksumAccumulator::ChecksumAccumulator()
    : crc32_(static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0))), sha1_(std::make_unique<Sha1State>()) {
  sha1_->context = EVP_MD_CTX_new();
  if (sha1_->context == nullptr || EVP_DigestInit_ex(sha1_->context, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 is not available from the crypto library");
  }
}

ChecksumAccumulator::~ChecksumAccumulator() = default;
// Moving takes the SHA-1 state away, so the source must be assigned anew before it gets more data
// or is finished.
ChecksumAccumulator::ChecksumAccumulator(ChecksumAccumulator&&) noexcept = default;
ChecksumAccumulator& ChecksumAccumulator::operator=(ChecksumAccumulator&&) noexcept = default;

void ChecksumAccumulator::add(const void* data, std::size_t n) {
  const auto* bytes = static_cast<const Bytef*>(data);
  std::size_t left = n;
  // zlib counts in uInt; blocks here are far smaller, but a caller's need not be.
  while (left > 0) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc32_ = static_cast<std::uint32_t>(::crc32(crc32_, bytes, piece));
    bytes += piece;
    left -= piece;
  }
  // SHA-1 gets the data in one call; for n = 0 none is made, so `data` may then be null.
  if (n > 0 && EVP_DigestUpdate(sha1_->context, data, n) != 1) {
    throw std::runtime_error("SHA-1 update failed");
  }
  bytes_ += n;
}

Checksum ChecksumAccumulator::finish() {
  Checksum out;
  out.crc32 = crc32_;
  out.bytes = bytes_;
  unsigned int length = 0;
  // Finalising ends the context: neither add nor finish may follow.
  if (EVP_DigestFinal_ex(sha1_->context, out.sha1.data(), &length) != 1 || length != out.sha1.size()) {
    throw std::runtime_error("SHA-1 could not be finished");
  }
  return out;
}

Checksum checksumOf(const void* data, std::size_t n) {
  ChecksumAccumulator sums;
  sums.add(data, n);
  return sums.finish();
}

RomChecksums computeRomChecksums(File& file, const RomLayout& layout) {
  const std::uint64_t length = file.length();
  const std::uint64_t headerEnd = std::min(kInesHeaderBytes, length);
  const std::uint64_t dataStart = std::min(kInesHeaderBytes + (layout.trainer ? kTrainerBytes : 0), length);

  Stretch prgChr;
  prgChr.begin = dataStart;
  prgChr.end = std::min(length, saturatingAdd(dataStart, saturatingAdd(layout.prgBytes, layout.chrBytes)));

  Stretch afterHeader;
  afterHeader.begin = headerEnd;
  afterHeader.end = length;

  Stretch whole8k;
  whole8k.begin = dataStart;
  // Rounds down to whole cuts: with a cut of 8192, 20000 bytes of data give 2 * 8192 = 16384, and
  // the rest is left out. Fewer than one cut gives an empty stretch.
  whole8k.end = dataStart + (length - dataStart) / kChecksumCutBytes * kChecksumCutBytes;

  // Every stretch starts at or after the header, so the pass does too.
  std::vector<std::uint8_t> block(kChecksumBlockSize);
  for (std::uint64_t offset = headerEnd; offset < length;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kChecksumBlockSize, length - offset));
    std::size_t got = 0;
    while (got < wanted) {
      const std::size_t n = file.readAt(offset + got, block.data() + got, wanted - got);
      if (n == 0) break;
      got += n;
    }
    if (got != wanted) {
      throw FsError(FsErrorClass::kOther, "the file became shorter while its checksums were made");
    }
    prgChr.take(offset, block.data(), got);
    afterHeader.take(offset, block.data(), got);
    whole8k.take(offset, block.data(), got);
    offset += got;
  }

  return RomChecksums{prgChr.sums.finish(), afterHeader.sums.finish(), whole8k.sums.finish()};
}

}  // namespace quarvo
