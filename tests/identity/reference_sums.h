#pragma once
// Expected sums made straight with zlib and OpenSSL, never with the code
// under test, and a file in memory that notes every read.

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/file_system.h"

namespace quarvo::testing {

using ByteVector = std::vector<std::uint8_t>;

inline std::uint32_t referenceCrc32(const std::uint8_t* data, std::size_t n) {
  return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), data, static_cast<uInt>(n)));
}

inline std::array<std::uint8_t, 20> referenceSha1(const std::uint8_t* data, std::size_t n) {
  std::array<std::uint8_t, 20> out{};
  unsigned int length = 0;
  if (EVP_Digest(data, n, out.data(), &length, EVP_sha1(), nullptr) != 1 || length != 20) {
    throw std::runtime_error("EVP_Digest failed");
  }
  return out;
}

inline std::string referenceCrc32Hex(const std::uint8_t* data, std::size_t n) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(referenceCrc32(data, n)));
  return text;
}

inline std::string referenceSha1Hex(const std::uint8_t* data, std::size_t n) {
  std::string out;
  for (std::uint8_t byte : referenceSha1(data, n)) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
    out += text;
  }
  return out;
}

// The bytes [from, to) of `bytes`.
inline ByteVector stretch(const ByteVector& bytes, std::size_t from, std::size_t to) {
  return ByteVector(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

inline ByteVector bytesOf(std::string_view text) { return ByteVector(text.begin(), text.end()); }

// `count` bytes that do not repeat within 64 KiB, different for each seed.
inline ByteVector patternBytes(std::size_t count, unsigned seed) {
  ByteVector out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(seed * 7 + i * 31 + (i >> 8) + (i >> 16));
  return out;
}

// A read-only file in memory. It notes each read; `maxPerRead` lets it hand
// out fewer bytes than asked, and `claimedLength` lets it report more bytes
// than it holds (a file that shrinks under the reader).
class MemoryFile final : public File {
 public:
  explicit MemoryFile(ByteVector bytes) : bytes_(std::move(bytes)), claimedLength_(bytes_.size()) {}

  std::size_t maxPerRead = SIZE_MAX;
  std::vector<std::pair<std::uint64_t, std::size_t>> reads;  // offset, bytes asked for

  void claimLength(std::uint64_t length) { claimedLength_ = length; }

  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    reads.emplace_back(offset, n);
    if (offset >= bytes_.size()) return 0;
    const std::size_t count = std::min({n, maxPerRead, static_cast<std::size_t>(bytes_.size() - offset)});
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
  }
  void writeAt(std::uint64_t, const void*, std::size_t) override {
    throw FsError(FsErrorClass::kAccess, "read only");
  }
  std::uint64_t length() override { return claimedLength_; }
  bool writable() const override { return false; }
  void sync() override {}
  void close() override {}

 private:
  ByteVector bytes_;
  std::uint64_t claimedLength_;
};

}  // namespace quarvo::testing
