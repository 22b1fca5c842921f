#pragma once
// Where the parts of an image lie: the 16-byte header, an optional 512-byte
// trainer, the PRG and CHR data, and what belongs to the image after them
// (nothing in an old-format image). Whatever lies beyond is a footer.
// Positions add up without wrapping round: a sum too large for 64 bits is
// the largest value, beyond any file.

#include <cstdint>
#include <limits>

namespace quarvo {

inline constexpr int kHeaderSize = 16;
inline constexpr int kTrainerSize = 512;
inline constexpr int kPrgPageSize = 16384;
inline constexpr int kChrPageSize = 8192;

struct ImageLayout {
  bool trainer = false;
  std::uint64_t prgBytes = 0;
  std::uint64_t chrBytes = 0;
  // Data of the image after CHR: a number of bytes, or (toEnd) all the rest.
  std::uint64_t followingBytes = 0;
  bool followingToEnd = false;

  std::uint64_t prgBase() const { return kHeaderSize + (trainer ? kTrainerSize : 0); }
  std::uint64_t chrBase() const { return plus(prgBase(), prgBytes); }
  // The end of the CHR data.
  std::uint64_t chrEnd() const { return plus(chrBase(), chrBytes); }
  // The length the header gives the image: a longer file has a footer.
  std::uint64_t size() const { return plus(chrEnd(), followingBytes); }
  // Where the footer of a file of `length` bytes starts (`length` when it has none).
  std::uint64_t footerStart(std::uint64_t length) const {
    if (followingToEnd) return length > chrEnd() ? length : chrEnd();
    return length > size() ? size() : length;
  }
  // The bytes a file of `length` bytes lacks of the size the header gives it (0 when none).
  std::uint64_t missingFrom(std::uint64_t length) const { return size() > length ? size() - length : 0; }
  bool operator==(const ImageLayout&) const = default;

 private:
  static std::uint64_t plus(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
  }
};

}  // namespace quarvo
