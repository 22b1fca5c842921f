#pragma once
// The tile viewer (-v): an image's tiles on the whole 80x25 screen, and its
// tile sheet as a PNG file (-v:p).
//
// Under a status line, each tile takes 8 columns and 4 rows: a cell shows
// two pixels, one above the other, in the four shades black, dark grey,
// light grey and white (pixel values 0-3). A cell whose two pixels differ
// is a half block: the upper one when the upper pixel is the brighter, the
// foreground colour the brighter pixel, the background the darker. A cell
// whose pixels are alike is drawn in that shade in both colours, by a glyph
// of about as much ink ("  ", light, dark shade, full block), so that a
// screen without colours (a transcript) still shows the tiles. Ten tiles
// across, six rows of them.
//
// The status line names the area (CHR or PRG), the bank of the tile under
// the cursor, its index in the bank and its file offset. Keys: the arrows
// move the cursor a tile or a row, PgUp/PgDn a screen, Home/End to the
// first and the last tile, Tab switches between CHR and PRG, P writes the
// tile sheet of the area on the screen, Esc or Q (or the end of the input)
// leave.

#include "ui/command_context.h"

namespace quarvo {

// Requires the file's image open and its header decoded. Shows the CHR data
// (the PRG data when there is none: CHR-RAM games keep their tiles there),
// or with subcommand P writes its sheet beside the image, asking first when
// one exists. Returns kOk. Leaves the screen cleared (light grey on black)
// and the colours bright white on black. A failing read or write throws
// its FsError, after the screen was cleared.
Outcome viewTiles(const CommandContext& context);

}  // namespace quarvo
