/*
 * Gives access by offset to one open File, keeping a single block from its start for small reads.
 * Headers are read through that block, and writing or closing drops it. Two of the free functions
 * at the end delete an empty file and report it as missing.
 */
#include "image/rom_image.h"

#include <algorithm>
#include <cstring>

namespace quarvo {

RomImage::RomImage(std::unique_ptr<File> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

// An error from closing is swallowed here, so a caller that must learn of it calls close() first.
RomImage::~RomImage() {
  try {
    close();
  } catch (...) {
    // Destruction runs while an error is already on its way; the first one counts.
  }
}

// Measured against the full block, not cacheFill_: in a 16-byte file, 4 bytes at offset 20 count
// as held and read as zeros.
bool RomImage::cacheHolds(std::uint64_t offset, std::size_t n) const {
  return cacheValid_ && offset >= cacheOffset_ && offset + n <= cacheOffset_ + kCacheSize;
}

void RomImage::loadCache(std::uint64_t offset) {
  if (!cache_) cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCacheSize);
  cacheOffset_ = offset - offset % kCacheSize;
  cacheFill_ = file_->readAt(cacheOffset_, cache_.get(), kCacheSize);
  cacheValid_ = true;
}

void RomImage::read(std::uint64_t offset, std::span<std::uint8_t> out) {
  // Small reads near each other (the signature, then the header) share one block.
  if (out.size() <= kSmallRead && (cacheHolds(offset, out.size()) || offset < kCacheSize)) {
    if (!cacheHolds(offset, out.size())) loadCache(offset);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::size_t at = offset - cacheOffset_ + i;
      // The buffer is never zero-filled, so what lies from cacheFill_ on is not file data.
      out[i] = at < cacheFill_ ? cache_[at] : 0;
    }
    return;
  }
  const std::size_t got = file_->readAt(offset, out.data(), out.size());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0);
}

void RomImage::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Dropped before the write, so that one failing halfway leaves no outdated block behind.
  cacheValid_ = false;
  file_->writeAt(offset, bytes.data(), bytes.size());
}

std::uint64_t RomImage::length() { return file_->length(); }

HeaderBytes RomImage::headerBytes() {
  HeaderBytes bytes{};
  read(0, bytes);
  return bytes;
}

InesHeader RomImage::readHeader() { return decodeHeader(headerBytes(), length()); }

void RomImage::writeHeader(const InesHeader& h) {
  const HeaderFormat& format = h.formatOrDefault();
  const HeaderBytes bytes = format.encode(h);
  // For NES 2.0 the range is {4, 12}: bytes 4 to 15 are written and the signature is left alone.
  const auto [first, count] = format.storedBytes();
  write(static_cast<std::uint64_t>(first), std::span<const std::uint8_t>(bytes).subspan(first, count));
}

void RomImage::writeHeaderBytes(const HeaderBytes& bytes) { write(0, bytes); }

// file_ is kept, so the destructor closes the same File again after an explicit close.
void RomImage::close() {
  cacheValid_ = false;
  if (file_) file_->close();
}

std::unique_ptr<RomImage> openImage(FileSystem& fs, const std::string& path) {
  return std::make_unique<RomImage>(fs.openForBytes(path), path);
}

bool existsRemovingEmpty(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.stat(path);
  switch (info.kind) {
    case FileInfo::Kind::kMissing:
      return false;
    case FileInfo::Kind::kRegular:
      if (info.size != 0) return true;
      fs.remove(path);
      return false;
    case FileInfo::Kind::kDirectory:
      break;
    case FileInfo::Kind::kOther:
      throw specialFileError(path);
  }
  throw FsError(FsErrorClass::kAccess, "not a file: " + path);
}

// The length is taken from the file already opened, which then becomes the image without a second
// open.
std::unique_ptr<RomImage> openImageIfPresent(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file = fs.openExisting(path);
  if (!file) return nullptr;
  if (file->length() == 0) {
    file->close();
    fs.remove(path);
    return nullptr;
  }
  return std::make_unique<RomImage>(std::move(file), path);
}

}  // namespace quarvo
