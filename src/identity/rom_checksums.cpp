#include "identity/rom_checksums.h"

#include "base/block_size.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace quarvo {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Stretches of the file that start at the same byte share one running sum:
// the sum of a shorter one is a copy of the running sum taken where it ends,
// so every byte is summed once per starting point, not once per stretch.
class SharedStart {
 public:
  SharedStart(std::uint64_t begin, ChecksumAccumulator::Sums sums) : begin_(begin), sums_(sums) {}

  // A stretch from the start to `end`, whose sums go to `out`.
  void addStretch(std::uint64_t end, Checksum* out) { ends_.push_back({std::max(end, begin_), out}); }

  // Feeds the part of the block at `offset` that lies inside a stretch,
  // taking each stretch's sums where it ends.
  void take(std::uint64_t offset, const std::uint8_t* block, std::size_t n) {
    std::uint64_t at = std::max(begin_, offset);
    const std::uint64_t blockEnd = offset + n;
    for (const auto& [end, out] : ends_) {
      if (end < at || (end == at && taken_.count(out))) continue;
      const std::uint64_t to = std::min(end, blockEnd);
      if (to > at) sums_.add(block + (at - offset), static_cast<std::size_t>(to - at));
      at = std::max(at, to);
      if (end <= blockEnd) finishStretch(out);
    }
  }

  // Stretches that end where the pass starts (empty ones) or past its end.
  void finishRemaining() {
    for (const auto& [end, out] : ends_) finishStretch(out);
  }

  void sortStretches() {
    std::sort(ends_.begin(), ends_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

 private:
  void finishStretch(Checksum* out) {
    if (taken_.insert(out).second) *out = sums_.snapshot();
  }

  std::uint64_t begin_;
  ChecksumAccumulator sums_;
  std::vector<std::pair<std::uint64_t, Checksum*>> ends_;
  std::set<Checksum*> taken_;
};

}  // namespace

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
  ~Sha1State() { EVP_MD_CTX_free(context); }
};

ChecksumAccumulator::ChecksumAccumulator(Sums sums)
    : crc32_(sums == Sums::kSha1Only ? 0 : static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0))),
      withCrc32_(sums != Sums::kSha1Only) {
  if (sums == Sums::kCrc32Only) return;
  sha1_ = std::make_unique<Sha1State>();
  sha1_->context = EVP_MD_CTX_new();
  if (sha1_->context == nullptr || EVP_DigestInit_ex(sha1_->context, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 is not available from the crypto library");
  }
}

ChecksumAccumulator::~ChecksumAccumulator() = default;
ChecksumAccumulator::ChecksumAccumulator(ChecksumAccumulator&&) noexcept = default;
ChecksumAccumulator& ChecksumAccumulator::operator=(ChecksumAccumulator&&) noexcept = default;

void ChecksumAccumulator::add(const void* data, std::size_t n) {
  const auto* bytes = static_cast<const Bytef*>(data);
  std::size_t left = withCrc32_ ? n : 0;
  // zlib counts in uInt; blocks here are far smaller, but a caller's need not be.
  while (left > 0) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc32_ = static_cast<std::uint32_t>(::crc32(crc32_, bytes, piece));
    bytes += piece;
    left -= piece;
  }
  if (sha1_ && n > 0 && EVP_DigestUpdate(sha1_->context, data, n) != 1) {
    throw std::runtime_error("SHA-1 update failed");
  }
  bytes_ += n;
}

Checksum ChecksumAccumulator::finish() {
  Checksum out;
  out.crc32 = crc32_;
  out.bytes = bytes_;
  unsigned int length = 0;
  if (!sha1_) return out;
  if (EVP_DigestFinal_ex(sha1_->context, out.sha1.data(), &length) != 1 || length != out.sha1.size()) {
    throw std::runtime_error("SHA-1 could not be finished");
  }
  return out;
}

Checksum ChecksumAccumulator::snapshot() const {
  Checksum out;
  out.crc32 = crc32_;
  out.bytes = bytes_;
  if (!sha1_) return out;
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  unsigned int length = 0;
  const bool done = copy != nullptr && EVP_MD_CTX_copy_ex(copy, sha1_->context) == 1 &&
                    EVP_DigestFinal_ex(copy, out.sha1.data(), &length) == 1 && length == out.sha1.size();
  EVP_MD_CTX_free(copy);
  if (!done) throw std::runtime_error("SHA-1 could not be finished");
  return out;
}

Checksum checksumOf(const void* data, std::size_t n) {
  ChecksumAccumulator sums;
  sums.add(data, n);
  return sums.finish();
}

std::uint32_t crc32OfBoth(std::uint32_t first, std::uint32_t second, std::uint64_t secondBytes) {
  return static_cast<std::uint32_t>(::crc32_combine(first, second, static_cast<z_off_t>(secondBytes)));
}

std::uint32_t crc32OfSecond(std::uint32_t both, std::uint32_t first, std::uint64_t secondBytes) {
  // Combining is the first's CRC32 carried over the second's length, added
  // (XOR) to the second's: adding the carried part again takes it off.
  return both ^ crc32OfBoth(first, 0, secondBytes);
}

void sumStretches(File& file, std::span<const StretchRequest> requests, BlockObserver* observer) {
  const std::uint64_t length = file.length();
  // One running sum for each start and kind of sums.
  std::vector<SharedStart> starts;
  std::vector<std::pair<std::uint64_t, ChecksumAccumulator::Sums>> keys;
  std::uint64_t first = length;
  std::uint64_t last = 0;
  for (const StretchRequest& request : requests) {
    const std::uint64_t begin = std::min(request.begin, length);
    const std::uint64_t end = std::min(std::max(request.end, begin), length);
    const auto key = std::make_pair(begin, request.sums);
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) {
      keys.push_back(key);
      starts.emplace_back(begin, request.sums);
      at = keys.end() - 1;
    }
    starts[static_cast<std::size_t>(at - keys.begin())].addStretch(end, request.out);
    first = std::min(first, begin);
    last = std::max(last, end);
  }
  for (SharedStart& start : starts) start.sortStretches();

  // Filled before it is read: no need to clear it; no larger than the pass.
  const auto blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, last - std::min(first, last)));
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(blockSize, 1));
  for (std::uint64_t offset = first; offset < last;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, last - offset));
    std::size_t got = 0;
    while (got < wanted) {
      const std::size_t n = file.readAt(offset + got, block.get() + got, wanted - got);
      if (n == 0) break;
      got += n;
    }
    if (got != wanted) {
      throw FsError(FsErrorClass::kOther, "the file became shorter while its checksums were made");
    }
    for (SharedStart& start : starts) start.take(offset, block.get(), got);
    if (observer) observer->take(offset, block.get(), got);
    offset += got;
  }
  for (SharedStart& start : starts) start.finishRemaining();
}

RomChecksums computeRomChecksums(File& file, const ImageLayout& layout, ChecksumAccumulator::Sums sums,
                                 BlockObserver* observer) {
  const std::uint64_t length = file.length();
  const std::uint64_t headerEnd = std::min<std::uint64_t>(kHeaderSize, length);
  const std::uint64_t dataStart = std::min(layout.prgBase(), length);
  const std::uint64_t prgChrEnd =
      std::min(length, saturatingAdd(dataStart, saturatingAdd(layout.prgBytes, layout.chrBytes)));
  const std::uint64_t whole8kEnd = dataStart + (length - dataStart) / kChecksumCutBytes * kChecksumCutBytes;

  RomChecksums result;
  const StretchRequest requests[] = {
      {headerEnd, length, &result.afterHeader, sums},
      {dataStart, prgChrEnd, &result.prgChr, sums},
      {dataStart, whole8kEnd, &result.whole8k, sums},
  };
  // The stretch of everything after the header makes the pass cover all of it.
  sumStretches(file, requests, observer);
  return result;
}

}  // namespace quarvo
