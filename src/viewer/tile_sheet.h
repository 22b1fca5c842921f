#pragma once
// The tile sheet: an area's tiles as one PNG image, 16 tiles (128 pixels)
// across and one row of tiles for each 256 bytes, in four greys (2-bit
// greyscale: pixel 0 black, 1 dark grey, 2 light grey, 3 white). The area
// is read in blocks and the image written row by row, so memory stays flat
// whatever the area's size.

#include <string>
#include <string_view>

#include "host/file_system.h"
#include "image/rom_image.h"
#include "viewer/tile_area.h"

namespace quarvo {

inline constexpr int kSheetTilesAcross = 16;

// "GAME.PNG" beside "GAME.NES", by the part files' name rule (the name up
// to its last "." and "PNG"); "GAME.PNG" for a name without a dot too.
std::string tileSheetName(std::string_view fileName);

// Writes the PNG of `area` of `image` into `out`, from offset 0 on; the last
// row of tiles is filled up with tiles of 0 bytes. REQUIRES area.bytes > 0.
// Throws FsError when the image cannot be read or `out` written, and
// std::runtime_error when libpng fails (out of memory) or the area is too
// large for a PNG (over 2^31 - 1 pixel rows).
void writeTileSheet(RomImage& image, const TileArea& area, File& out);

}  // namespace quarvo
