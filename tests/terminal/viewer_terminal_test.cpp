// The tile viewer in a real terminal (tmux, 80x25): every cell of the tiles
// in its glyph and colours as the terminal shows it, the status line and
// the cursor after the keys, the sheet written by P, and the shell taking
// the terminal back after Esc.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/image_builder.h"
#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"
#include "viewer/tile_fixture.h"

namespace quarvo::testing {
namespace {

using Screen = TmuxSession::Screen;

// A tile takes 16 bytes, so each area holds exactly two pages of tiles.
const Bytes kPrgTiles = knownTiles(0, 2 * ImageBuilder::kPrgPageSize / 16, 1);
const Bytes kChrTiles = knownTiles(0, 2 * ImageBuilder::kChrPageSize / 16, 0);

// The glyph and the ANSI colours (the greys are the same numbers in both
// palettes) a cell of two pixels shows.
struct Shown {
  std::string glyph;
  int fg;
  int bg;
};
// One cell shows two pixels, one above the other. Where they differ, the half block covers the
// larger value's half in the foreground and the background shows the other: (3, 1) gives the upper
// half block in 15 on 8, and (1, 3) the lower half block in the same colours.
Shown expectedCell(int upper, int lower) {
  static const int kShade[4] = {0, 8, 7, 15};
  static const char* const kSolid[4] = {" ", "\u2591", "\u2593", "\u2588"};
  if (upper == lower) return {kSolid[upper], kShade[upper], kShade[upper]};
  if (upper > lower) return {"\u2580", kShade[upper], kShade[lower]};
  return {"\u2584", kShade[lower], kShade[upper]};
}

// A pixel's low bit comes from the tile's bytes 0-7 and its high bit from bytes 8-15, one byte a
// line, with the leftmost pixel in bit 7. With 80h in both bytes of a line, x = 0 gives 3 and the
// other pixels 0.
int pixelOf(const Bytes& area, std::size_t tile, int x, int y) {
  const int bit = 7 - x;
  return ((area[tile * 16 + y] >> bit) & 1) | (((area[tile * 16 + 8 + y] >> bit) & 1) << 1);
}

// Rows 2-25 against the tiles of `area` from row of tiles `topRow` on. A
// blank on black may be missing: tmux keeps no trailing blanks.
void expectTiles(const Screen& screen, const Bytes& area, std::size_t topRow) {
  int wrong = 0;
  for (int row = 0; row < 24; ++row) {
    for (int col = 0; col < 80; ++col) {
      const std::size_t tile = (topRow + static_cast<std::size_t>(row / 4)) * 10 + static_cast<std::size_t>(col / 8);
      const Shown want = tile < area.size() / 16 ? expectedCell(pixelOf(area, tile, col % 8, (row % 4) * 2),
                                                                pixelOf(area, tile, col % 8, (row % 4) * 2 + 1))
                                                 : Shown{" ", 0, 0};
      // The status line is rows[0], hence the + 1. at() throws if the capture has fewer than 25
      // rows.
      const auto& cells = screen.rows.at(static_cast<std::size_t>(row + 1));
      const bool kept = static_cast<std::size_t>(col) < cells.size();
      bool right;
      // The foreground of a blank cannot be seen, so it is not compared.
      if (want.glyph == " ") {
        right = !kept || (cells[static_cast<std::size_t>(col)].glyph == " " && cells[static_cast<std::size_t>(col)].bg == 0);
      } else {
        right = kept && cells[static_cast<std::size_t>(col)].glyph == want.glyph &&
                cells[static_cast<std::size_t>(col)].fg == want.fg && cells[static_cast<std::size_t>(col)].bg == want.bg;
      }
      // The first five wrong cells are reported; one wrong colour could otherwise give up to 1920
      // messages.
      if (!right && ++wrong <= 5) {
        ADD_FAILURE() << "row " << row + 2 << " column " << col + 1 << ": wanted " << want.glyph << " " << want.fg << "/"
                      << want.bg << ", got "
                      << (kept ? cells[static_cast<std::size_t>(col)].glyph + " " + std::to_string(cells[static_cast<std::size_t>(col)].fg) + "/" +
                                     std::to_string(cells[static_cast<std::size_t>(col)].bg)
                               : std::string("nothing"));
      }
    }
  }
}

std::optional<Screen> waitFor(QuarvoTerminal& t, const std::string& text) {
  auto screen = t.tmux.waitForText(text);
  if (!screen) ADD_FAILURE() << "no \"" << text << "\" on the screen\n" << t.tmux.lastScreen().dump();
  return screen;
}

// One session runs through the whole test, and each step starts from the cursor and scroll
// position that the step before left, so the steps cannot be reordered or run alone.
TEST(ViewerInTerminal, TilesKeysAndTheSheet) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.dir.write("GAME.NES", ImageBuilder().prg(kPrgTiles).chr(kChrTiles).build());
  t.startProgram("-v game");

  // The cursor is part of the condition because the text of the status line can be there before
  // the cursor has reached its place.
  auto first = t.tmux.waitUntil([](const Screen& s) {
    return s.findRow("CHR bank 0 of 2  tile 0  offset 008010h") == 1 && s.cursorRow == 2 && s.cursorCol == 1;
  });
  ASSERT_TRUE(first) << t.tmux.lastScreen().dump();
  EXPECT_EQ(" CHR bank 0 of 2  tile 0  offset 008010h             Tab PRG  P PNG  Esc leave", first->row(1));
  const std::vector<TmuxSession::Run> statusRuns = first->runs(1);
  EXPECT_EQ((std::vector<TmuxSession::Run>{{" CHR bank 0 of 2  tile 0  offset 008010h             ", 15, ansi::kBlue},
                                           {"Tab", ansi::kYellow, ansi::kBlue},
                                           {" PRG  ", 15, ansi::kBlue},
                                           {"P", ansi::kYellow, ansi::kBlue},
                                           {" PNG  ", 15, ansi::kBlue},
                                           {"Esc", ansi::kYellow, ansi::kBlue},
                                           {" leave", 15, ansi::kBlue}}),
            statusRuns);
  expectTiles(*first, kChrTiles, 0);
  EXPECT_EQ(2, first->cursorRow);
  EXPECT_EQ(1, first->cursorCol);

  // The cursor rests on the tile's top left cell, at row 2 + 4 * (tile row - topRow) and column 1
  // + 8 * (tile % 10). End shows how the numbers fit: tile 511 of bank 1 follows the 512 tiles of
  // bank 0, so it is tile 1023 in all, in tile row 102 and tile column 3. With topRow 97 that
  // gives row 22 and column 25, and 008010h + 1023 * 16 is 00C000h.
  const struct {
    std::vector<std::string> keys;
    std::string status;
    std::size_t topRow;
    int cursorRow;
    int cursorCol;
  } steps[] = {
      {{"Right", "Down"}, "CHR bank 0 of 2  tile 11  offset 0080C0h", 0, 6, 9},
      {{"PageDown"}, "CHR bank 0 of 2  tile 71  offset 008480h", 6, 6, 9},
      {{"End"}, "CHR bank 1 of 2  tile 511  offset 00C000h", 97, 22, 25},
      {{"Home"}, "CHR bank 0 of 2  tile 0  offset 008010h", 0, 2, 1},
      {{"Tab"}, "PRG bank 0 of 2  tile 0  offset 000010h", 0, 2, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.status);
    t.tmux.sendKeys(step.keys);
    // The status line comes after the tiles, the cursor after the status line.
    auto screen = t.tmux.waitUntil([&](const Screen& s) {
      return s.findRow(step.status) == 1 && s.cursorRow == step.cursorRow && s.cursorCol == step.cursorCol;
    });
    ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
    expectTiles(*screen, step.status.starts_with("PRG") ? kPrgTiles : kChrTiles, step.topRow);
    EXPECT_EQ(step.cursorRow, screen->cursorRow);
    EXPECT_EQ(step.cursorCol, screen->cursorCol);
  }

  // The last step left the viewer on the PRG data, so the sheet holds those tiles.
  t.tmux.sendKeys({"p"});
  ASSERT_TRUE(waitFor(t, "GAME.PNG written: the 2048 tiles of the PRG data."));
  t.tmux.sendKeys({"Escape"});
  // A prompt on row 1 shows that no row of the viewer or of the typed command is left above it.
  auto back = t.tmux.waitUntil(
      [](const Screen& s) { return s.row(1) + " " == TmuxSession::kPrompt && s.cursorRow == 1; });
  ASSERT_TRUE(back) << t.tmux.lastScreen().dump();
  const QuarvoTerminal::Outcome outcome = t.outcome();
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
  // The sheet has 16 tiles to a row: 2048 / 16 is 128 rows of 8 pixels, 1024 in all.
  EXPECT_EQ(2048u / 16 * 8, decodePng(t.dir.read("GAME.PNG")).height);
}

}  // namespace
}  // namespace quarvo::testing
