#pragma once
// Finds PRG and CHR areas whose halves repeat and offers to cut them down.

#include <cstdint>
#include <string_view>

#include "driver/session.h"

namespace quarvo {

// Requires the image open as session.image and session.header decoded from it.
// Scans the PRG area, then the CHR area (skipped when it has no pages), for
// halves that repeat; asks for each area with repeats whether to cut it down
// to one set (subcommand A cuts without asking) and rebuilds the image through
// rewriteImage when a count went down. Leaves the result code alone; a read or
// rewrite failure raises FsError.
void truncateDuplicates(Session& session);

// Requires the image open. Compares the first half of the `pageCount` pages of
// `pageSize` bytes from `areaStart` on with its second half, and while they
// match, the first half of that half again, until fewer than 2 pages are left
// in question; each pass first prints a progress line opened by `label`.
// Bytes past the end of the file count as 0. Returns the number of identical
// sets found: 1, 2, 4, ... (1 for fewer than 2 pages). Reads in blocks, in
// constant memory; raises FsError when the image cannot be read.
int countIdenticalSets(Session& session, std::int64_t areaStart, int pageSize, int pageCount,
                       std::string_view label);

}  // namespace quarvo
