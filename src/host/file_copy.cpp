/*
 * Copies a byte range between two open files, taking the source's own copyTo result as final and
 * looping over reads and writes only when it returns nothing.
 */
#include <algorithm>
#include <vector>

#include "base/block_size.h"
#include "host/file_system.h"

namespace quarvo {

std::uint64_t copyBetweenFiles(File& source, std::uint64_t from, File& destination, std::uint64_t to,
                               std::uint64_t n) {
  if (auto copied = source.copyTo(destination, from, to, n)) return *copied;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(n, kCopyBlockSize)));
  std::uint64_t done = 0;
  while (done < n) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, kCopyBlockSize));
    const std::size_t got = source.readAt(from + done, buffer.data(), want);
    // A short read only advances `done`; zero bytes mean the source has ended.
    if (got == 0) break;
    destination.writeAt(to + done, buffer.data(), got);
    done += got;
  }
  return done;
}

}  // namespace quarvo
