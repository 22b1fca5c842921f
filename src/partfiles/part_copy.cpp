/*
 * Copies a stretch of an image into another file, zero-filling what the source cannot supply; a
 * part file is such a copy made into a replacement file and committed last, so a copy that throws
 * never reaches the commit.
 */
#include "partfiles/part_copy.h"

#include <algorithm>
#include <span>
#include <vector>

#include "host/replacement_file.h"

namespace quarvo {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
}  // namespace

void copyBytes(RomImage& source, std::uint64_t from, File& out, std::uint64_t to, std::uint64_t count) {
  const std::uint64_t copied = copyBetweenFiles(source.file(), from, out, to, count);
  // Past the image's end the parts are filled with zeros.
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kBlockSize)));
  // The buffer is empty only when nothing is left to fill, so the step is never zero here. With
  // count 100000 and copied 20000, this writes 65536 zeros, then the last 14464.
  for (std::uint64_t at = copied; at < count; at += zeros.size()) {
    out.writeAt(to + at, zeros.data(), static_cast<std::size_t>(std::min<std::uint64_t>(count - at, zeros.size())));
  }
}

void writePartFile(FileSystem& fs, const std::string& path, RomImage& source, std::uint64_t from,
                   std::uint64_t count) {
  ReplacementFile part(fs, path);
  part.file().reserve(count);
  copyBytes(source, from, part.file(), 0, count);
  part.commit();
}

}  // namespace quarvo
