#pragma once
// Block moves between an open image (or part file) and a new file.

#include <cstdint>
#include <string>

#include "host/file_system.h"
#include "image/rom_image.h"

namespace quarvo {

// Writes `count` bytes of `source` from `from` on (zeros past its end) to
// `out` from `to` on, 64 KiB at a time.
void copyBytes(RomImage& source, std::uint64_t from, File& out, std::uint64_t to, std::uint64_t count);

// Writes `count` bytes of `source` from `from` on as the whole new content of
// `path`, through a temporary file that takes the name only when complete.
void writePartFile(FileSystem& fs, const std::string& path, RomImage& source, std::uint64_t from,
                   std::uint64_t count);

}  // namespace quarvo
