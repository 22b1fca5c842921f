#pragma once
// Finds PRG and CHR areas whose halves repeat and offers to cut them down.

#include <cstdint>
#include <vector>

#include "image/rom_image.h"
#include "ui/command_context.h"

namespace quarvo {

// Requires the file's image open and its header decoded. Scans the PRG
// area, then the CHR area (skipped when it has no pages), for halves that
// repeat, printing a progress line for each comparison; asks for each area
// with repeats whether to cut it down to one set (or cuts without asking
// when told so) and rebuilds the image when a count went down. Returns the
// file's outcome; a read or rewrite failure raises FsError.
Outcome truncateDuplicates(const CommandContext& context);

// What the comparison of an area found: the page counts whose halves were
// compared, in order, and the number of identical sets (1, 2, 4, ...).
struct IdenticalSets {
  std::vector<int> comparedPages;
  int sets = 1;
};

// Requires the image open. Compares the first half of the `pageCount` pages
// of `pageSize` bytes from `areaStart` on with its second half, and while
// they match, the first half of that half again (an odd count halved to the
// even neighbour), until fewer than 2 pages are left in question. Bytes past
// the end of the file count as 0. Reads in blocks, in constant memory, and
// stops at the first block that differs; raises FsError when the image
// cannot be read.
IdenticalSets countIdenticalSets(RomImage& image, std::uint64_t areaStart, std::uint64_t pageSize, int pageCount);

}  // namespace quarvo
