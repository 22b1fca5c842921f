// The tile viewer (-v) through the whole program: the screen cell by cell
// (glyphs and colours) for tiles of a known pattern, the status line and
// the cursor after each key, the PNG key, and the transcript of a run
// without a terminal.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "viewer/tile_fixture.h"

namespace quarvo::testing {
namespace {

constexpr std::size_t kPrg = ImageBuilder::kPrgPageSize;
constexpr std::size_t kChr = ImageBuilder::kChrPageSize;

// PRG 2048 tiles of pattern 1 at offset 000010h, CHR 1024 tiles of pattern 0 at 008010h.
const Bytes kPrgTiles = knownTiles(0, 2 * kPrg / 16, 1);
const Bytes kChrTiles = knownTiles(0, 2 * kChr / 16, 0);
const Bytes kImage = ImageBuilder().prg(kPrgTiles).chr(kChrTiles).build();

Key key(int scanCode, int ch = 0) { return {scanCode, ch}; }
const Key kRight = key(scan::kRight), kLeft = key(scan::kLeft), kUp = key(scan::kUp), kDown = key(scan::kDown);
const Key kPgUp = key(scan::kPageUp), kPgDn = key(scan::kPageDown), kHome = key(scan::kHome), kEnd = key(scan::kEnd);
const Key kTab = key(scan::kTab, '\t'), kEsc = key(scan::kEsc, 27);

// What a cell of two pixels shows: alike, a glyph of as much ink in that
// shade on that shade; else the half block of the brighter one, the
// brighter its foreground.
struct Look {
  std::uint8_t glyph;
  int fg;
  int bg;
  bool operator==(const Look&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Look& l) {
  return out << "glyph " << int(l.glyph) << " fg " << l.fg << " bg " << l.bg;
}
constexpr int kShade[4] = {0, 8, 7, 15};
constexpr std::uint8_t kSolid[4] = {0x20, 0xB0, 0xB2, 0xDB};
Look expectedLook(int upper, int lower) {
  if (upper == lower) return {kSolid[upper], kShade[upper], kShade[upper]};
  if (upper > lower) return {0xDF, kShade[upper], kShade[lower]};
  return {0xDC, kShade[lower], kShade[upper]};
}

int pixelOf(const Bytes& area, std::size_t tile, int x, int y) {
  const int bit = 7 - x;
  return ((area[tile * 16 + y] >> bit) & 1) | (((area[tile * 16 + 8 + y] >> bit) & 1) << 1);
}

// Every cell of rows 2-25 against the tiles of `area` from row of tiles `topRow` on.
void expectTiles(const ScreenModel& screen, const Bytes& area, std::size_t topRow) {
  const std::size_t tiles = area.size() / 16;
  int wrong = 0;
  for (int row = 0; row < 24; ++row) {
    for (int col = 0; col < 80; ++col) {
      const std::size_t tile = (topRow + static_cast<std::size_t>(row / 4)) * 10 + static_cast<std::size_t>(col / 8);
      const Look want = tile < tiles ? expectedLook(pixelOf(area, tile, col % 8, (row % 4) * 2),
                                                    pixelOf(area, tile, col % 8, (row % 4) * 2 + 1))
                                     : Look{0x20, 0, 0};
      const ScreenModel::Cell& cell = screen.cell(row + 1, col);
      const Look got{cell.ch, attrForeground(cell.attr), attrBackground(cell.attr)};
      if (got != want && ++wrong <= 5) ADD_FAILURE() << "row " << row + 2 << " column " << col + 1 << ": " << got << ", not " << want;
    }
  }
}

// The status line: `left`, then the keys ending two columns before the edge.
std::string statusText(const std::string& left, const std::string& keys) {
  return left + std::string(80 - 2 - left.size() - keys.size(), ' ') + keys;
}

// A run of -v on GAME.NES: the screen at each key wait.
struct Viewer {
  Viewer(const Bytes& image, const std::vector<Key>& keys, std::string switchText = "-v") : run(dir.path()) {
    dir.write("GAME.NES", image);
    for (const Key& k : keys) run.keys().press(k);
    exitStatus = run.run({switchText, "game"});
  }
  const ScreenModel& at(std::size_t keysPressed) const { return run.keyWaitScreens().at(keysPressed); }
  std::string status(std::size_t keysPressed) const { return at(keysPressed).rowText(0); }

  TempDir dir;
  QuarvoRun run;
  int exitStatus = -1;
};

TEST(TileViewer, TheFirstScreenCellByCell) {
  const Viewer v(kImage, {kEsc});
  EXPECT_EQ(0, v.exitStatus);
  const ScreenModel& screen = v.at(0);
  EXPECT_EQ(statusText(" CHR bank 0 of 2  tile 0  offset 008010h", "Tab PRG  P PNG  Esc leave"), screen.rowText(0));
  // Key names in yellow, the rest bright white, all on blue.
  const std::string text = screen.rowText(0);
  const std::size_t tab = text.find("Tab PRG"), png = text.find("P PNG"), esc = text.find("Esc leave");
  for (std::size_t col = 0; col < 80; ++col) {
    const bool keyName = (col >= tab && col < tab + 3) || col == png || (col >= esc && col < esc + 3);
    EXPECT_EQ(keyName ? 14 : 15, attrForeground(screen.cell(0, static_cast<int>(col)).attr)) << "column " << col + 1;
    EXPECT_EQ(1, attrBackground(screen.cell(0, static_cast<int>(col)).attr)) << "column " << col + 1;
  }
  expectTiles(screen, kChrTiles, 0);
  EXPECT_EQ(1, screen.cursorRow());
  EXPECT_EQ(0, screen.cursorCol());
}

TEST(TileViewer, KeysMoveTheCursorAndTheView) {
  const std::string chrKeys = "Tab PRG  P PNG  Esc leave";
  const std::string prgKeys = "Tab CHR  P PNG  Esc leave";
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::string status;
    std::string keysText;
    std::size_t topRow;
    int cursorRow;  // 1-based, on the screen
    int cursorCol;
  } cases[] = {
      {"start", {}, " CHR bank 0 of 2  tile 0  offset 008010h", chrKeys, 0, 2, 1},
      {"right", {kRight}, " CHR bank 0 of 2  tile 1  offset 008020h", chrKeys, 0, 2, 9},
      {"left at the first tile", {kLeft}, " CHR bank 0 of 2  tile 0  offset 008010h", chrKeys, 0, 2, 1},
      {"up at the top", {kUp}, " CHR bank 0 of 2  tile 0  offset 008010h", chrKeys, 0, 2, 1},
      {"a row down", {kRight, kRight, kDown}, " CHR bank 0 of 2  tile 12  offset 0080D0h", chrKeys, 0, 6, 17},
      {"down past the screen scrolls a row", {kDown, kDown, kDown, kDown, kDown, kDown},
       " CHR bank 0 of 2  tile 60  offset 0083D0h", chrKeys, 1, 22, 1},
      {"a screen down", {kRight, kPgDn}, " CHR bank 0 of 2  tile 61  offset 0083E0h", chrKeys, 6, 2, 9},
      {"and up again", {kRight, kPgDn, kPgUp}, " CHR bank 0 of 2  tile 1  offset 008020h", chrKeys, 0, 2, 9},
      {"end: the last tile, in the last bank", {kEnd}, " CHR bank 1 of 2  tile 511  offset 00C000h", chrKeys, 97, 22, 25},
      {"right and down at the end", {kEnd, kRight, kDown}, " CHR bank 1 of 2  tile 511  offset 00C000h", chrKeys, 97, 22,
       25},
      {"a screen up from the end", {kEnd, kPgUp}, " CHR bank 1 of 2  tile 451  offset 00BC40h", chrKeys, 91, 22, 25},
      {"home", {kEnd, kHome}, " CHR bank 0 of 2  tile 0  offset 008010h", chrKeys, 0, 2, 1},
      {"tab: the PRG data", {kTab}, " PRG bank 0 of 2  tile 0  offset 000010h", prgKeys, 0, 2, 1},
      {"the PRG's last tile", {kTab, kEnd}, " PRG bank 1 of 2  tile 1023  offset 008000h", prgKeys, 199, 22, 57},
      {"each area keeps its place", {kRight, kTab, kDown, kTab}, " CHR bank 0 of 2  tile 1  offset 008020h", chrKeys, 0,
       2, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Key> keys = c.keys;
    keys.push_back(kEsc);
    const Viewer v(kImage, keys);
    const ScreenModel& screen = v.at(c.keys.size());
    EXPECT_EQ(statusText(c.status, c.keysText), screen.rowText(0));
    expectTiles(screen, c.status.starts_with(" PRG") ? kPrgTiles : kChrTiles, c.topRow);
    EXPECT_EQ(c.cursorRow, screen.cursorRow() + 1);
    EXPECT_EQ(c.cursorCol, screen.cursorCol() + 1);
  }
}

TEST(TileViewer, ChrRamShowsThePrgAndAnImageWithoutDataNothing) {
  const Viewer prgOnly(ImageBuilder().prg(kPrgTiles).chrPages(0).build(), {kTab, kEsc});
  EXPECT_EQ(statusText(" PRG bank 0 of 2  tile 0  offset 000010h", "P PNG  Esc leave"), prgOnly.status(0));
  EXPECT_EQ(prgOnly.status(0), prgOnly.status(1)) << "no CHR to switch to";
  expectTiles(prgOnly.at(0), kPrgTiles, 0);

  const Viewer empty(ImageBuilder().pages(0, 0).build(), {key(scan::kP, 'p'), kEsc});
  EXPECT_EQ(statusText(" No tiles: the image has no PRG or CHR data.", "Esc leave"), empty.status(0));
  expectTiles(empty.at(0), {}, 0);
  EXPECT_FALSE(empty.dir.exists("GAME.PNG"));
}

TEST(TileViewer, APartRowOfTilesAndTheRestBlack) {
  // The file ends after 25 tiles of CHR: two whole rows, then five tiles and five black places.
  const Bytes chr = knownTiles(0, 25);
  const Viewer v(ImageBuilder().prg(kPrgTiles).chr(chr).chrPages(1).build(), {kEsc});
  expectTiles(v.at(0), chr, 0);
}

TEST(TileViewer, PWritesTheSheetOfTheAreaShown) {
  const Viewer v(kImage, {key(scan::kP, 'p'), kRight, kTab, key(scan::kP, 'p'), key(scan::kY, 'y'), kEsc});
  EXPECT_EQ(statusText(" GAME.PNG written: the 1024 tiles of the CHR data.", "Tab PRG  P PNG  Esc leave"), v.status(1));
  EXPECT_EQ(statusText(" CHR bank 0 of 2  tile 1  offset 008020h", "Tab PRG  P PNG  Esc leave"), v.status(2))
      << "the message goes with the next key";
  // The second P: the sheet exists; the question stands on the status line.
  EXPECT_EQ(" GAME.PNG already exists! Overwrite? (y/n)", v.status(4));
  EXPECT_EQ(statusText(" GAME.PNG written: the 2048 tiles of the PRG data.", "Tab CHR  P PNG  Esc leave"), v.status(5));
  EXPECT_EQ(2048u / 16 * 8, decodePng(v.dir.read("GAME.PNG")).height);
  EXPECT_EQ(0, v.exitStatus);
}

TEST(TileViewer, QAnswersNoToTheQuestion) {
  TempDir dir;
  dir.write("GAME.NES", kImage);
  dir.write("GAME.PNG", pattern(10, 1));
  QuarvoRun run(dir.path());
  run.keys().press(key(scan::kP, 'p'));
  run.keys().press(kEsc);
  EXPECT_EQ(0, run.run({"-v:q", "game"}));
  EXPECT_EQ(pattern(10, 1), dir.read("GAME.PNG"));
}

TEST(TileViewer, LeavingClearsTheScreenWhateverTheKey) {
  for (const std::vector<Key>& keys : {std::vector<Key>{kEsc}, std::vector<Key>{key(scan::kQ, 'q')}, std::vector<Key>{}}) {
    Viewer v(kImage, keys);
    EXPECT_EQ(0, v.exitStatus);
    EXPECT_EQ(1u, v.run.keyWaitScreens().size()) << "one key wait, then it left";
    EXPECT_EQ("", v.run.screenText());
    EXPECT_EQ(0u, v.run.keys().pending());
  }
}

TEST(TileViewer, WithoutATerminalTheTranscriptIsTheFirstScreen) {
  const Viewer v(kImage, {});
  // The title's screen down to its last text, then the viewer's, row by row.
  std::vector<std::string> expected{"Quarvo v3.b   iNES ROM-imagetool for Linux terminals"};
  for (int row = 0; row < ScreenModel::kRows; ++row) expected.push_back(v.at(0).rowUtf8(row));
  std::vector<std::string> lines;
  std::istringstream transcript(v.run.transcript());
  for (std::string line; std::getline(transcript, line);) lines.push_back(line);
  ASSERT_EQ(expected.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(expected[i] == lines[i]) << "line " << i + 1;
  EXPECT_TRUE(contains(v.run.transcript(), "\u2580")) << "half blocks in UTF-8";
}

}  // namespace
}  // namespace quarvo::testing
