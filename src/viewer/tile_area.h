#pragma once
// The stretch of an image whose tiles the viewer and the tile sheet show:
// its CHR data, or its PRG data, where CHR-RAM games keep their tiles. A
// tile is 16 bytes, 8x8 pixels of two bits: bytes 0-7 hold bit 0 of each
// row's pixels, bytes 8-15 bit 1, the leftmost pixel in the top bit.

#include <cstdint>
#include <string_view>

#include "image/image_layout.h"

namespace quarvo {

inline constexpr std::uint64_t kTileBytes = 16;
inline constexpr int kTileSide = 8;

struct TileArea {
  enum class Kind { kChr, kPrg };
  Kind kind = Kind::kChr;
  std::uint64_t start = 0;      // file offset
  std::uint64_t bytes = 0;      // what the file has of the area
  std::uint64_t bankBytes = 0;  // 8 KiB for CHR, 16 KiB for PRG

  std::string_view name() const { return kind == Kind::kChr ? "CHR" : "PRG"; }
  // A last tile that the area's end cuts short counts, its missing bytes 0.
  std::uint64_t tiles() const { return (bytes + kTileBytes - 1) / kTileBytes; }
  std::uint64_t tilesPerBank() const { return bankBytes / kTileBytes; }
};

// The area of that kind in a file of `length` bytes laid out as `layout`,
// cut at the file's end.
TileArea tileArea(TileArea::Kind kind, const ImageLayout& layout, std::uint64_t length);

// The CHR data when the file has any, else the PRG data.
TileArea defaultTileArea(const ImageLayout& layout, std::uint64_t length);

// The pixel (0-3) at column x, row y of the tile whose 16 bytes start at `tile`.
inline int tilePixel(const std::uint8_t* tile, int x, int y) {
  const int bit = 7 - x;
  return ((tile[y] >> bit) & 1) | (((tile[y + 8] >> bit) & 1) << 1);
}

}  // namespace quarvo
