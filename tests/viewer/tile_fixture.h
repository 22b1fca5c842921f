#pragma once
// Tiles of a known pattern for the viewer's and the tile sheet's tests, and
// a PNG reader of the test's own (zlib's inflate, the chunks parsed here):
// the expectations come from the pattern, never from the program.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace quarvo::testing {

// The pixel (0-3) at column x, row y of tile number `tile` of the pattern
// `seed`. Tiles differ from their neighbours; in every other column the two
// pixels of a cell (rows 2k and 2k+1) are alike, in the others they differ,
// either one the brighter.
inline int knownPixel(std::size_t tile, int x, int y, int seed = 0) {
  const std::size_t t = tile + static_cast<std::size_t>(seed) * 7;
  if ((x + t) % 2 == 0) return static_cast<int>((t + static_cast<std::size_t>(x / 2 + y / 2)) % 4);
  return static_cast<int>((t * 3 + static_cast<std::size_t>(x + y)) % 4);
}

// Tiles first .. first + count - 1 of the pattern as the 16 bytes each that
// hold them: bit 0 of row y's pixels in byte y, bit 1 in byte y + 8, the
// leftmost pixel in the top bit.
inline Bytes knownTiles(std::size_t first, std::size_t count, int seed = 0) {
  Bytes out(count * 16, 0);
  for (std::size_t i = 0; i < count; ++i) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int pixel = knownPixel(first + i, x, y, seed);
        out[i * 16 + static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>((pixel & 1) << (7 - x));
        out[i * 16 + 8 + static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>((pixel >> 1) << (7 - x));
      }
    }
  }
  return out;
}

// A greyscale PNG of 2 bits a pixel, decoded.
struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 0;
  int colourType = -1;
  std::vector<std::string> chunks;  // the chunk types in order
  std::vector<std::vector<int>> pixels;  // [row][column], 0-3
};

inline std::uint32_t bigEndian32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Throws std::runtime_error for anything a PNG reader would refuse: a wrong
// signature, a chunk's CRC, a bad inflate, an unknown filter.
inline DecodedPng decodePng(const Bytes& png) {
  static const Bytes kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    throw std::runtime_error("no PNG signature");
  }
  DecodedPng out;
  Bytes compressed;
  for (std::size_t at = 8; at < png.size();) {
    if (at + 12 > png.size()) throw std::runtime_error("a chunk runs past the end");
    const std::uint32_t length = bigEndian32(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (at + 12 + length > png.size()) throw std::runtime_error("chunk " + type + " runs past the end");
    const auto crc = static_cast<std::uint32_t>(::crc32(0, png.data() + at + 4, length + 4));
    if (crc != bigEndian32(png, at + 8 + length)) throw std::runtime_error("bad CRC in " + type);
    const std::size_t data = at + 8;
    if (type == "IHDR") {
      out.width = bigEndian32(png, data);
      out.height = bigEndian32(png, data + 4);
      out.bitDepth = png[data + 8];
      out.colourType = png[data + 9];
      if (png[data + 10] != 0 || png[data + 11] != 0 || png[data + 12] != 0) throw std::runtime_error("unusual IHDR");
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), png.begin() + static_cast<std::ptrdiff_t>(data),
                        png.begin() + static_cast<std::ptrdiff_t>(data + length));
    }
    out.chunks.push_back(type);
    at += 12 + length;
  }
  if (out.bitDepth != 2 || out.colourType != 0) throw std::runtime_error("not 2-bit greyscale");
  const std::size_t stride = (out.width * 2 + 7) / 8;
  Bytes raw(out.height * (stride + 1) + 1);
  uLongf rawLength = raw.size();
  if (::uncompress(raw.data(), &rawLength, compressed.data(), compressed.size()) != Z_OK ||
      rawLength != out.height * (stride + 1)) {
    throw std::runtime_error("the image data does not inflate to its rows");
  }
  Bytes previous(stride, 0);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint8_t* line = raw.data() + y * (stride + 1);
    Bytes row(line + 1, line + 1 + stride);
    // Filters work on bytes; with pixels under 8 bits the byte to the left is the one before.
    for (std::size_t i = 0; i < stride; ++i) {
      const int left = i > 0 ? row[i - 1] : 0;
      const int up = previous[i];
      const int upLeft = i > 0 ? previous[i - 1] : 0;
      int add = 0;
      switch (line[0]) {
        case 0: break;
        case 1: add = left; break;
        case 2: add = up; break;
        case 3: add = (left + up) / 2; break;
        case 4: {
          const int p = left + up - upLeft;
          const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
          add = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
          break;
        }
        default: throw std::runtime_error("unknown filter");
      }
      row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
    std::vector<int> pixels(out.width);
    for (std::uint32_t x = 0; x < out.width; ++x) pixels[x] = (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
    out.pixels.push_back(std::move(pixels));
    previous = row;
  }
  return out;
}

}  // namespace quarvo::testing
