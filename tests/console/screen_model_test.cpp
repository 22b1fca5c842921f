// The screen model blanks only what was written since the last clear: what
// a clear leaves must be a blank screen all the same, in the colours of the
// clear, whatever was written, scrolled or blanked in other colours before.

#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quarvo {
namespace {

// Checks both the row's extent and its cells, since either could be left stale by a clear. A wrong
// cell ends this call only, so the caller's remaining cases still run.
void expectBlank(const ScreenModel& model, std::uint8_t attr, const char* what) {
  for (int r = 0; r < ScreenModel::kRows; ++r) {
    EXPECT_EQ(0, model.rowExtent(r)) << what << ", row " << r;
    for (int c = 0; c < ScreenModel::kCols; ++c) {
      ASSERT_EQ((ScreenModel::Cell{' ', attr}), model.cell(r, c)) << what << ", row " << r << ", column " << c;
    }
  }
}

TEST(ScreenModel, AClearLeavesEveryCellBlankInItsColoursWhateverCameBefore) {
  const struct {
    const char* what;
    // Runs between two clears, to leave the model in the state that the second clear must wipe
    // out.
    std::function<void(ScreenModel&)> before;
  } cases[] = {
      {"nothing", [](ScreenModel&) {}},
      {"a line", [](ScreenModel& m) { m.write("Filename: GAME.NES"); }},
      {"blanks in other colours",
       [](ScreenModel& m) {
         // These blanks change no character, only colours, so a clear that looked for visible text
         // alone would miss them.
         m.setColors(kYellow, kBlue);
         m.write(std::string(30, ' '));
       }},
      {"a full row and a wrap", [](ScreenModel& m) { m.write(std::string(85, 'x')); }},
      {"a character that CP437 lacks", [](ScreenModel& m) { m.putHostChar(U'☃'); }},
      {"the cursor moved up and written", [](ScreenModel& m) { m.write("a\nb"); m.lineEnd(); m.put(ScreenModel::kCursorUp); m.write("c"); }},
      {"a screen scrolled in other colours",
       [](ScreenModel& m) {
         m.setColors(kLightRed, kBlack);
         // Forty lines are more than the screen has rows, so the first ones scroll off and every
         // row has been written or moved.
         for (int i = 0; i < 40; ++i) {
           m.write("row " + std::to_string(i));
           m.lineEnd();
         }
       }},
      {"text placed low", [](ScreenModel& m) { m.moveCursor(24, 70); m.write("0123456789"); }},
  };
  for (const auto& c : cases) {
    // The first pair repeats the colours of the opening clear; the others change them, so even
    // cells that were never written must be recoloured.
    for (const auto& [fg, bg] : {std::pair{kBrightWhite, kBlack}, std::pair{kLightGrey, kBlack}, std::pair{kYellow, kBlue}}) {
      // A fresh model for each pair keeps one history from hiding a fault in the next.
      ScreenModel model;
      model.setColors(kBrightWhite, kBlack);
      model.clear();
      c.before(model);
      model.setColors(fg, bg);
      model.clear();
      expectBlank(model, makeAttr(fg, bg), c.what);
      // And once more, with the same colours: nothing left over either.
      model.write("again");
      model.clear();
      expectBlank(model, makeAttr(fg, bg), c.what);
    }
  }
}

TEST(ScreenModel, ARowsExtentEndsAtItsLastCharacterThatIsNoBlankOfItsOwnColours) {
  ScreenModel model;
  model.setColors(kBrightWhite, kBlack);
  model.clear();
  model.write("ab   ");
  // The three blanks match the colours of the clear, so they do not count: the extent is 2, not 5.
  EXPECT_EQ(2, model.rowExtent(0));
  model.setColors(kYellow, kBlue);
  model.write(" ");  // a blank in other colours shows
  // The coloured blank sits in column 5, after "ab" and three blanks, so the extent becomes 6.
  EXPECT_EQ(6, model.rowExtent(0));
  model.lineEnd();
  model.setColors(kBrightWhite, kBlack);
  model.write(std::string(80, ' '));
  // Even a full row of blanks leaves the extent at 0 when they are in the clear's colours and the
  // row held nothing.
  EXPECT_EQ(0, model.rowExtent(1));
  // rowText() trims the coloured blank as well, so text and extent can differ.
  EXPECT_EQ("ab", model.rowText(0));
}

TEST(ScreenModel, BlanksOverwriteWhatTheyCoverAndLeaveTheRestBlank) {
  const struct {
    const char* what;
    std::function<void(ScreenModel&)> write;
    const char* row;
    // The extent does not shrink when blanks cover text: "abc" blanked out still gives 3 with an
    // empty row text. Blanks between texts do count once something follows them: 2 + 10 + 1 gives
    // 13.
    int extent;
  } cases[] = {
      {"blanks over the start", [](ScreenModel& m) { m.write("abcdef"); m.moveCursor(0, 0); m.write("   "); }, "   def", 6},
      {"blanks over all of it", [](ScreenModel& m) { m.write("abc"); m.moveCursor(0, 0); m.write(std::string(80, ' ')); }, "", 3},
      {"blanks past the text, then text", [](ScreenModel& m) { m.write("ab"); m.write(std::string(10, ' ')); m.write("c"); }, "ab          c", 13},
      {"a row of blanks, rewritten", [](ScreenModel& m) { m.write(std::string(40, ' ')); m.moveCursor(0, 0); m.write("x"); }, "x", 1},
  };
  for (const auto& c : cases) {
    ScreenModel model;
    c.write(model);
    EXPECT_EQ(c.row, model.rowText(0)) << c.what;
    EXPECT_EQ(c.extent, model.rowExtent(0)) << c.what;
    // The expected rows are plain ASCII, so their size is also the first column that must be
    // blank; for the empty row that is column 0.
    for (int col = static_cast<int>(std::string(c.row).size()); col < ScreenModel::kCols; ++col) {
      ASSERT_EQ(' ', model.cell(0, col).ch) << c.what << ", column " << col;
    }
  }
}

}  // namespace
}  // namespace quarvo
