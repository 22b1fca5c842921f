#include "viewer/tile_sheet.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <span>
#include <stdexcept>
#include <vector>

#include "base/block_size.h"
#include "base/part_base.h"

namespace quarvo {
namespace {

constexpr std::uint64_t kTileRowBytes = kSheetTilesAcross * kTileBytes;  // 256
constexpr std::uint32_t kSheetWidth = kSheetTilesAcross * kTileSide;     // 128 pixels
constexpr std::size_t kSheetRowBytes = kSheetWidth / 4;                  // 2 bits a pixel
constexpr std::uint64_t kLargestHeight = 0x7FFFFFFF;

// The 8 bits of a byte moved to the even bits of 16: a tile row's two
// planes interleaved, plane 1 shifted one up, are its eight 2-bit pixels
// in PNG order (the leftmost in the top two bits).
constexpr std::array<std::uint16_t, 256> kSpread = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned spread = 0;
    for (unsigned bit = 0; bit < 8; ++bit) spread |= ((b >> bit) & 1u) << (2 * bit);
    table[b] = static_cast<std::uint16_t>(spread);
  }
  return table;
}();

// Pixel row y (0-7) of a row of 16 tiles, as 32 bytes of the PNG.
void sheetRow(const std::uint8_t* tiles, int y, std::uint8_t* out) {
  for (int t = 0; t < kSheetTilesAcross; ++t) {
    const std::uint8_t* tile = tiles + t * kTileBytes;
    const auto packed = static_cast<std::uint16_t>(kSpread[tile[y]] | (kSpread[tile[y + 8]] << 1));
    out[2 * t] = static_cast<std::uint8_t>(packed >> 8);
    out[2 * t + 1] = static_cast<std::uint8_t>(packed & 0xFF);
  }
}

// What libpng writes goes to the file in blocks, front to back. A write that
// fails keeps its error for when libpng is done, and the rest is dropped:
// libpng's own way out of an error is a longjmp, which must not cross the
// frames of C++ code.
struct Output {
  File* file = nullptr;
  std::vector<std::uint8_t> buffer;
  std::uint64_t offset = 0;
  std::exception_ptr error;

  void add(const std::uint8_t* bytes, std::size_t n) noexcept {
    while (n > 0 && !error) {
      const std::size_t piece = std::min(n, kBlockSize - buffer.size());
      buffer.insert(buffer.end(), bytes, bytes + piece);
      bytes += piece;
      n -= piece;
      if (buffer.size() == kBlockSize) flush();
    }
  }
  void flush() noexcept {
    if (error || buffer.empty()) return;
    try {
      file->writeAt(offset, buffer.data(), buffer.size());
      offset += buffer.size();
      buffer.clear();
    } catch (...) {
      error = std::current_exception();
    }
  }
};

void writeData(png_structp png, png_bytep data, png_size_t n) {
  static_cast<Output*>(png_get_io_ptr(png))->add(data, n);
}
void flushData(png_structp) {}

struct Failure {
  char message[128] = "libpng failed";
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::strncpy(failure->message, message, sizeof failure->message - 1);
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// The libpng structures, freed on every way out.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// How hard to compress, from zlib's fastest level on samples of the area
// (its start, middle and end, 4 KiB each, as the sheet's rows): noise
// (compressed data, most code) gains nothing and is stored, which costs
// nothing; tile graphics shrink a lot and get the default level, which costs
// little on them; anything between gets the fastest level.
int compressionLevel(RomImage& image, const TileArea& area) {
  constexpr std::uint64_t kSample = 16 * kTileRowBytes;
  std::vector<std::uint8_t> bytes(kSample);
  std::vector<std::uint8_t> rows;
  const std::uint64_t last = area.bytes > kSample ? area.bytes - kSample : 0;
  for (std::uint64_t at : {std::uint64_t{0}, last / 2 / kTileRowBytes * kTileRowBytes, last / kTileRowBytes * kTileRowBytes}) {
    const auto n = static_cast<std::size_t>(std::min(kSample, area.bytes - at));
    std::fill(bytes.begin(), bytes.end(), 0);
    image.read(area.start + at, std::span<std::uint8_t>(bytes.data(), n));
    for (std::size_t r = 0; r * kTileRowBytes < n; ++r) {
      for (int y = 0; y < kTileSide; ++y) {
        std::array<std::uint8_t, kSheetRowBytes> row{};
        sheetRow(bytes.data() + r * kTileRowBytes, y, row.data());
        rows.push_back(0);  // the row's filter: none
        rows.insert(rows.end(), row.begin(), row.end());
      }
    }
  }
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
  uLongf packedSize = packed.size();
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) {
    return Z_BEST_SPEED;
  }
  const double ratio = static_cast<double>(packedSize) / static_cast<double>(rows.size());
  if (ratio >= 0.9) return Z_NO_COMPRESSION;
  return ratio < 0.5 ? Z_DEFAULT_COMPRESSION : Z_BEST_SPEED;
}

struct Job {
  png_structp png;
  png_infop info;
  RomImage* image;
  const TileArea* area;
  std::uint8_t* block;  // kBlockSize bytes
  std::uint8_t* row;    // kSheetRowBytes
  std::uint32_t height;
  int level;
};

// Everything libpng does, where its longjmp lands. Every local here is
// trivial, so a longjmp out of the calls below leaves nothing undone; an
// FsError from the image unwinds through here as any exception does.
bool runPng(const Job& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_user_limits(job.png, kSheetWidth, static_cast<png_uint_32>(kLargestHeight));
  png_set_IHDR(job.png, job.info, kSheetWidth, job.height, 2, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Filters gain nothing on pixels of two bits.
  png_set_filter(job.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(job.png, job.level);
  png_write_info(job.png, job.info);
  const TileArea& area = *job.area;
  for (std::uint64_t done = 0; done < area.bytes;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, area.bytes - done));
    job.image->read(area.start + done, std::span<std::uint8_t>(job.block, n));
    const std::size_t rows = (n + kTileRowBytes - 1) / kTileRowBytes;
    std::memset(job.block + n, 0, rows * kTileRowBytes - n);
    for (std::size_t r = 0; r < rows; ++r) {
      for (int y = 0; y < kTileSide; ++y) {
        sheetRow(job.block + r * kTileRowBytes, y, job.row);
        png_write_row(job.png, job.row);
      }
    }
    done += n;
  }
  png_write_end(job.png, nullptr);
  return true;
}

}  // namespace

std::string tileSheetName(std::string_view fileName) {
  const std::string base = partBase(fileName);
  return (base.empty() ? std::string(fileName) + "." : base) + "PNG";
}

void writeTileSheet(RomImage& image, const TileArea& area, File& out) {
  const std::uint64_t tileRows = (area.bytes + kTileRowBytes - 1) / kTileRowBytes;
  if (tileRows == 0 || tileRows > kLargestHeight / kTileSide) {
    throw std::runtime_error("the " + std::string(area.name()) + " data is too large for a PNG");
  }
  Failure failure;
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
  if (writer.png) writer.info = png_create_info_struct(writer.png);
  if (!writer.png || !writer.info) throw std::runtime_error("libpng could not start");
  Output output;
  output.file = &out;
  output.buffer.reserve(kBlockSize);
  png_set_write_fn(writer.png, &output, writeData, flushData);
  std::vector<std::uint8_t> block(kBlockSize);
  std::array<std::uint8_t, kSheetRowBytes> row{};
  const Job job{writer.png, writer.info, &image, &area, block.data(), row.data(),
                static_cast<std::uint32_t>(tileRows * kTileSide), compressionLevel(image, area)};
  const bool done = runPng(job);
  output.flush();
  if (output.error) std::rethrow_exception(output.error);
  if (!done) throw std::runtime_error(std::string("libpng: ") + failure.message);
}

}  // namespace quarvo
