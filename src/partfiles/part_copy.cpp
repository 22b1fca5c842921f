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
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize)));
  while (count > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize));
    const std::span<std::uint8_t> block(buffer.data(), n);
    source.read(from, block);
    out.writeAt(to, block.data(), n);
    from += n;
    to += n;
    count -= n;
  }
}

void writePartFile(FileSystem& fs, const std::string& path, RomImage& source, std::uint64_t from,
                   std::uint64_t count) {
  ReplacementFile part(fs, path);
  copyBytes(source, from, part.file(), 0, count);
  part.commit();
}

}  // namespace quarvo
