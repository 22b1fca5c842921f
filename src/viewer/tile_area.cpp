/*
 * Works out which bytes of a file hold the tiles to show, cutting the area that the layout gives
 * to what the file has.
 */
#include "viewer/tile_area.h"

#include <algorithm>

namespace quarvo {

TileArea tileArea(TileArea::Kind kind, const ImageLayout& layout, std::uint64_t length) {
  TileArea area;
  area.kind = kind;
  const bool chr = kind == TileArea::Kind::kChr;
  // Cut to length first, so that length - area.start below cannot wrap below zero.
  area.start = std::min(chr ? layout.chrBase() : layout.prgBase(), length);
  area.bytes = std::min(chr ? layout.chrBytes : layout.prgBytes, length - area.start);
  area.bankBytes = chr ? kChrPageSize : kPrgPageSize;
  return area;
}

TileArea defaultTileArea(const ImageLayout& layout, std::uint64_t length) {
  const TileArea chr = tileArea(TileArea::Kind::kChr, layout, length);
  return chr.bytes > 0 ? chr : tileArea(TileArea::Kind::kPrg, layout, length);
}

}  // namespace quarvo
