/*
 * Shows an image's tiles in the terminal and lets the user move through them, or writes them
 * straight to a PNG when the options ask for it. The viewer is a loop: each key changes the
 * cursor, the top row or the shown area, the top row is then brought into line with the cursor,
 * and the screen is drawn anew from the file. CHR and PRG each keep their own position. Both ways
 * to a PNG share saveTileSheet and differ in how they ask about an existing file and report the
 * result.
 */
#include "viewer/tile_viewer.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "host/replacement_file.h"
#include "ui/markup.h"
#include "viewer/tile_area.h"
#include "viewer/tile_sheet.h"

namespace quarvo {
namespace {

constexpr int kStatusRow = 1;
constexpr int kFirstTileRow = 2;
// A character cell shows two pixels, one above the other, so the 8 pixel rows of a tile take 4
// screen rows.
constexpr int kCellRowsPerTile = kTileSide / 2;
constexpr std::uint64_t kTilesAcross = ScreenModel::kCols / kTileSide;
// Screen rows count from 1, hence the + 1. The division drops a last row of tiles that would not
// fit whole.
constexpr std::uint64_t kTileRowsShown = (ScreenModel::kRows - kFirstTileRow + 1) / kCellRowsPerTile;
constexpr std::uint64_t kTilesShown = kTilesAcross * kTileRowsShown;

constexpr std::array<std::uint8_t, 4> kShade{kBlack, kDarkGrey, kLightGrey, kBrightWhite};
constexpr std::array<char, 4> kSolidGlyph{' ', '\xB0', '\xB2', '\xDB'};
constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';

struct CellLook {
  char glyph;
  std::uint8_t fg;
  std::uint8_t bg;
};

// Picks the look of one cell for two stacked pixels. The higher value is the foreground and the
// glyph says which half it fills: upper 3 over lower 1 is an upper half block in bright white on
// dark grey, and 1 over 3 a lower half block in the same colours. Equal pixels give one flat
// colour.
CellLook cellLook(int upper, int lower) {
  if (upper == lower) return {kSolidGlyph[upper], kShade[upper], kShade[upper]};
  if (upper > lower) return {kUpperHalf, kShade[upper], kShade[lower]};
  return {kLowerHalf, kShade[lower], kShade[upper]};
}

// The status line: bright white on blue, key names in yellow.
constexpr int kStatusFg = kBrightWhite;
constexpr int kStatusBg = kBlue;
constexpr int kKeyFg = kYellow;

// Writes the sheet of `area` beside the image when `mayWrite` agrees to the
// name (it is asked only when a file of that name exists). Returns the
// name when it was written.
std::optional<std::string> saveTileSheet(const CommandContext& context, const TileArea& area,
                                         const std::function<bool(const std::string&)>& mayOverwrite) {
  CurrentFile& file = context.file;
  const std::string name = tileSheetName(file.fileNamePart);
  const std::string path = file.pathInDirectory(name);
  if (existsRemovingEmpty(context.fs, path) && !mayOverwrite(name)) return std::nullopt;
  ReplacementFile sheet(context.fs, path);
  writeTileSheet(*file.image, area, sheet.file());
  // Reached only when the whole sheet was written; an exception from writeTileSheet skips the
  // commit.
  sheet.commit();
  return name;
}

std::string writtenText(const TileArea& area) {
  return " written: the " + std::to_string(area.tiles()) + " tiles of the " + std::string(area.name()) + " data.";
}

// The interactive viewer. It holds references to the context and its console, so both must outlive
// it. shown_ is the index into places_, 0 for CHR and 1 for PRG.
class TileViewer {
 public:
  TileViewer(const CommandContext& context, const TileArea& chr, const TileArea& prg, TileArea::Kind first)
      : context_(context), console_(context.console()), places_{Place{chr}, Place{prg}},
        shown_(first == TileArea::Kind::kChr ? 0 : 1) {}

  void run() {
    console_.setColor(kBrightWhite, kBlack);
    console_.clearScreen();
    // draw and the sheet writing can throw on a file error; the screen is restored before the
    // exception goes on to the caller.
    try {
      draw();
      while (handle(console_.readKey())) draw();
    } catch (...) {
      leave();
      throw;
    }
    leave();
  }

 private:
  // Where the viewer is in one area; each area keeps its own place.
  struct Place {
    TileArea area;
    std::uint64_t cursor = 0;   // the tile under the cursor
    std::uint64_t topRow = 0;   // the row of tiles at the top of the screen
  };

  Place& place() { return places_[shown_]; }
  Place& other() { return places_[1 - shown_]; }

  // Acts on a key; false to leave.
  bool handle(int key) {
    // A message lives for one draw only: the next key brings the position back to the status line.
    message_.clear();
    Place& p = place();
    const std::uint64_t tiles = p.area.tiles();
    // The test for 0 keeps the unsigned subtraction from wrapping when the area is empty.
    const std::uint64_t last = tiles == 0 ? 0 : tiles - 1;
    switch (key) {
      case Console::kEndOfInput:
      case scan::kEsc:
      case scan::kQ: return false;
      case scan::kLeft:
        if (p.cursor > 0) --p.cursor;
        break;
      case scan::kRight:
        if (p.cursor < last) ++p.cursor;
        break;
      case scan::kUp:
        if (p.cursor >= kTilesAcross) p.cursor -= kTilesAcross;
        break;
      case scan::kDown:
        // Rows are compared, not tiles, so that Down reaches a short last row. If a row held 10
        // tiles and the area 25, Down from tile 18 would go to min(28, 24) = 24, and from tile 21
        // nowhere.
        if (p.cursor / kTilesAcross < last / kTilesAcross) p.cursor = std::min(p.cursor + kTilesAcross, last);
        break;
      case scan::kPageUp:
        p.cursor = p.cursor >= kTilesShown ? p.cursor - kTilesShown : 0;
        // The top row moves with the cursor, so the cursor keeps its screen row where it can. Both
        // are unsigned and are compared before the subtraction.
        p.topRow = p.topRow >= kTileRowsShown ? p.topRow - kTileRowsShown : 0;
        break;
      case scan::kPageDown:
        p.cursor = std::min(p.cursor + kTilesShown, last);
        // This may run past the end; keepCursorInView cuts it back.
        p.topRow += kTileRowsShown;
        break;
      case scan::kHome: p.cursor = 0; break;
      case scan::kEnd: p.cursor = last; break;
      case scan::kTab:
        // An area without tiles cannot be switched to.
        if (other().area.tiles() > 0) shown_ = 1 - shown_;
        break;
      case scan::kP: writeSheet(); break;
      default: break;
    }
    // place() is called again because after Tab p still refers to the area just left.
    keepCursorInView(place());
    return true;
  }

  // Limits the top row to the last full screen, then scrolls just far enough to show the cursor.
  // If 6 rows fitted, 30 rows of tiles would allow a top row of at most 24, and a cursor in row 10
  // under top row 2 would move the top to 10 - 6 + 1 = 5.
  static void keepCursorInView(Place& p) {
    const std::uint64_t rows = (p.area.tiles() + kTilesAcross - 1) / kTilesAcross;
    const std::uint64_t lastTop = rows > kTileRowsShown ? rows - kTileRowsShown : 0;
    p.topRow = std::min(p.topRow, lastTop);
    const std::uint64_t cursorRow = p.cursor / kTilesAcross;
    if (cursorRow < p.topRow) p.topRow = cursorRow;
    if (cursorRow >= p.topRow + kTileRowsShown) p.topRow = cursorRow - kTileRowsShown + 1;
  }

  void writeSheet() {
    const TileArea& area = place().area;
    if (area.tiles() == 0) return;
    // The question takes the place of the status line, which is blanked first. After any answer
    // but "y" message_ stays empty, and the next draw shows the position again.
    const auto written = saveTileSheet(context_, area, [this](const std::string& name) {
      statusColours();
      console_.locate(kStatusRow, 1);
      console_.print(std::string(ScreenModel::kCols, ' '));
      console_.locate(kStatusRow, 2);
      return context_.dialog.askAboutName("'F", name, "`2") == 'y';
    });
    if (written) message_ = *written + writtenText(area);
  }

  void statusColours() { console_.setColor(kStatusFg, kStatusBg); }

  // The status line last: a terminal shows it once the tiles under it are there.
  void draw() {
    drawTiles();
    drawStatus();
    const Place& p = place();
    // Cannot wrap: keepCursorInView has left topRow at or above the cursor's row, and both start
    // at 0.
    const std::uint64_t row = p.cursor / kTilesAcross - p.topRow;
    // Leaves the terminal's cursor on the top left cell of the selected tile, so it has to follow
    // all printing.
    console_.locate(kFirstTileRow + static_cast<int>(row) * kCellRowsPerTile,
                    static_cast<int>(p.cursor % kTilesAcross) * kTileSide + 1);
  }

  // " CHR bank 1 of 4  tile 37  offset 004260h" on the left, the keys on the right.
  void drawStatus() {
    const Place& p = place();
    const TileArea& area = p.area;
    std::string left;
    if (!message_.empty()) {
      left = " " + message_;
    } else if (area.tiles() == 0) {
      left = " No tiles: the image has no PRG or CHR data.";
    } else {
      // Rounded up, so a partly filled last bank counts: 20,000 bytes of CHR are 3 banks of 8 KiB.
      const std::uint64_t banks = (area.bytes + area.bankBytes - 1) / area.bankBytes;
      left = " " + std::string(area.name()) + " bank " + std::to_string(p.cursor / area.tilesPerBank()) + " of " +
             std::to_string(banks) + "  tile " + std::to_string(p.cursor % area.tilesPerBank()) + "  offset " +
             offsetText(area.start + p.cursor * kTileBytes);
    }
    std::vector<std::pair<std::string, std::string>> keys;
    if (other().area.tiles() > 0) keys.push_back({"Tab", " " + std::string(other().area.name())});
    if (area.tiles() > 0) keys.push_back({"P", " PNG"});
    keys.push_back({"Esc", " leave"});
    // The width is needed before printing, to pad the gap so that the keys end at the right edge.
    // A left text that is too long still gets one space after it.
    std::size_t keysWidth = 0;
    for (const auto& [key, what] : keys) keysWidth += 2 + key.size() + what.size();
    statusColours();
    console_.locate(kStatusRow, 1);
    console_.print(left);
    const std::size_t used = left.size() + keysWidth;
    console_.print(std::string(used < ScreenModel::kCols ? ScreenModel::kCols - used : 1, ' '));
    for (const auto& [key, what] : keys) {
      console_.setColor(kKeyFg, kStatusBg);
      console_.print(key);
      statusColours();
      console_.print(what + "  ");
    }
  }

  void drawTiles() {
    const Place& p = place();
    const TileArea& area = p.area;
    const std::uint64_t first = p.topRow * kTilesAcross;
    // Zeroed, so the missing bytes of a last tile cut short read as 0.
    std::array<std::uint8_t, kTilesShown * kTileBytes> bytes{};
    if (first * kTileBytes < area.bytes) {
      const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), area.bytes - first * kTileBytes);
      context_.file.image->read(area.start + first * kTileBytes,
                                std::span<std::uint8_t>(bytes.data(), static_cast<std::size_t>(n)));
    }
    const std::uint64_t tiles = area.tiles();
    for (int row = 0; row < static_cast<int>(kTileRowsShown) * kCellRowsPerTile; ++row) {
      console_.locate(kFirstTileRow + row, 1);
      std::string run;
      // No real colour is -1, so the first cell always starts a new run.
      int runFg = -1;
      int runBg = -1;
      // Neighbouring cells of the same colours are gathered and printed in one call, instead of
      // one colour change and print per cell.
      const auto flush = [&] {
        if (run.empty()) return;
        console_.setColor(runFg, runBg);
        console_.print(Cp437Text{run});
        run.clear();
      };
      for (int col = 0; col < ScreenModel::kCols; ++col) {
        const std::uint64_t slot = static_cast<std::uint64_t>(row / kCellRowsPerTile) * kTilesAcross +
                                   static_cast<std::uint64_t>(col / kTileSide);
        // Places after the last tile are drawn as black blanks; this overwrites what the previous
        // draw left, as the screen is not cleared in between.
        CellLook look{' ', kBlack, kBlack};
        if (first + slot < tiles) {
          const std::uint8_t* tile = bytes.data() + slot * kTileBytes;
          // Screen row 2 of a tile covers its pixel rows 4 and 5.
          const int y = (row % kCellRowsPerTile) * 2;
          look = cellLook(tilePixel(tile, col % kTileSide, y), tilePixel(tile, col % kTileSide, y + 1));
        }
        if (look.fg != runFg || look.bg != runBg) {
          flush();
          runFg = look.fg;
          runBg = look.bg;
        }
        run += look.glyph;
      }
      // The last run has to go out before the next row moves the cursor.
      flush();
    }
  }

  void leave() {
    console_.setColor(kLightGrey, kBlack);
    console_.clearScreen();
    console_.setColor(kBrightWhite, kBlack);
  }

  const CommandContext& context_;
  Console& console_;
  std::array<Place, 2> places_;  // CHR, PRG
  std::size_t shown_;
  std::string message_;
};

}  // namespace

// Chooses between sheet and viewer. The sheet covers the default area only, and its way returns
// kOk even when there is nothing to draw or the user declines to overwrite; errors leave as
// exceptions.
Outcome viewTiles(const CommandContext& context) {
  CurrentFile& file = context.file;
  const ImageLayout layout = file.header.formatOrDefault().layout(file.header);
  const std::uint64_t length = file.image->length();
  const TileArea shown = defaultTileArea(layout, length);
  if (context.options.writePng) {
    Console& console = context.console();
    if (shown.tiles() == 0) {
      console.print(file.fileNamePart);
      console.printLine(" has no PRG or CHR data to draw.");
      return result::kOk;
    }
    const auto written = saveTileSheet(context, shown, [&context](const std::string& name) {
      return context.dialog.askAboutName("'C", name, "`2") == 'y';
    });
    console.setColor(kBrightWhite);
    if (written) {
      console.print(*written);
      console.printLine(writtenText(shown));
    }
    return result::kOk;
  }
  // The viewer gets both areas, even an empty one, and starts with the kind chosen as default.
  TileViewer(context, tileArea(TileArea::Kind::kChr, layout, length), tileArea(TileArea::Kind::kPrg, layout, length),
             shown.kind)
      .run();
  return result::kOk;
}

}  // namespace quarvo
