#pragma once
// An open image (or a part file read like one): block access by offset.
// Bytes past the end read as 0; a write past the end extends the file.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "image/header_format.h"

namespace quarvo {

class RomImage {
 public:
  RomImage(std::unique_ptr<File> file, std::string path);
  ~RomImage();
  RomImage(const RomImage&) = delete;
  RomImage& operator=(const RomImage&) = delete;

  // The name it was opened under (a program name, not a host path).
  const std::string& path() const { return path_; }

  // Fills `out` from offset; bytes past the end are 0.
  void read(std::uint64_t offset, std::span<std::uint8_t> out);
  void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  std::uint64_t length();

  // The 16 header bytes (zeros past the end) and their decoding in the
  // format they are in.
  HeaderBytes headerBytes();
  InesHeader readHeader();
  // Stores the bytes of the header that hold its format's fields (4-7 in the
  // old format); every bit without a field stays as header.bytes has it.
  void writeHeader(const InesHeader& header);
  // Stores all 16 bytes.
  void writeHeaderBytes(const HeaderBytes& bytes);

  File& file() { return *file_; }
  void close();

 private:
  // One page: the header and whatever small reads come near it.
  static constexpr std::size_t kCacheSize = 4096;
  static constexpr std::size_t kSmallRead = 512;

  bool cacheHolds(std::uint64_t offset, std::size_t n) const;
  void loadCache(std::uint64_t offset);

  std::unique_ptr<File> file_;
  std::string path_;
  std::unique_ptr<std::uint8_t[]> cache_;  // allocated on first use, never zero-filled
  std::uint64_t cacheOffset_ = 0;
  std::size_t cacheFill_ = 0;
  bool cacheValid_ = false;
};

// Opens the named file as an image: read-write, else write-only, else read-only
// (a missing file is created empty).
std::unique_ptr<RomImage> openImage(FileSystem& fs, const std::string& path);

// True when a file of that name exists and is not empty. An empty file is
// deleted and counts as missing; a missing one leaves nothing behind. A
// directory, or anything that is not a plain file, raises the access error.
bool existsRemovingEmpty(FileSystem& fs, const std::string& path);

// The named file opened as an image (as openImage does), when it exists and
// is not empty, else nothing: an empty file is deleted and counts as
// missing, as existsRemovingEmpty has it. A directory, or anything that is
// not a plain file, raises the access error.
std::unique_ptr<RomImage> openImageIfPresent(FileSystem& fs, const std::string& path);

}  // namespace quarvo
