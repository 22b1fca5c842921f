/*
 * Drives a real Console and TerminalDisplay against a fake terminal that acts on the bytes it is
 * sent, then checks the resulting cells, cursor and colours. Text goes from the console into its
 * screen model, from there to the display, which compares it with what the terminal already shows,
 * and on to the terminal as escape sequences. The fake's counters of sends, glyphs, clears and
 * colour changes show how much was sent, so tests reset them just before the step they measure.
 * Console positions count from 1, terminal positions from 0.
 */
#include "console/terminal_display.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/fake_terminal.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"

namespace quarvo::testing {
namespace {

struct TerminalConsole {
  explicit TerminalConsole(TerminalSize size = {}) : terminal(size) {}

  // Starts as the program does: a cleared screen in light grey on black.
  void start() {
    console.setColor(7, 0);
    console.clearScreen();
    // The first full paint is dropped from the counts, so a test sees only what its own output
    // costs.
    terminal.resetCounts();
  }
  // Needed after a bare locate(), when no print follows to bring the terminal up to date.
  void present() { display.present(console.screen()); }

  // Members are built in this order and hold references to earlier ones, so the terminal must
  // precede the display, the clock the keys, and the console come last.
  FakeTerminal terminal;
  VirtualClock clock;
  ScriptKeyboard keys{clock};
  TerminalDisplay display{terminal};
  Console console{display, keys, clock};
};

TEST(TerminalDisplay, ColoursMapFromThePcPaletteWithRedAndBlueSwapped) {
  struct Case {
    int pc, fg, bg;
  };
  // The PC palette has blue in bit 0 and red in bit 2, ANSI the reverse: PC 1 becomes 30 + 4 = 34,
  // PC 4 becomes 30 + 1 = 31. Colours 8 to 15 repeat the first eight plus 60, so 12 gives 91.
  const Case cases[] = {{0, 30, 40},  {1, 34, 44},  {2, 32, 42},  {3, 36, 46},  {4, 31, 41},   {5, 35, 45},
                        {6, 33, 43},  {7, 37, 47},  {8, 90, 100}, {9, 94, 104}, {10, 92, 102}, {11, 96, 106},
                        {12, 91, 101}, {13, 95, 105}, {14, 93, 103}, {15, 97, 107}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pc);
    EXPECT_EQ(c.fg, ansiForeground(c.pc));
    EXPECT_EQ(c.bg, ansiBackground(c.pc));
  }
}

TEST(TerminalDisplay, TheFirstDrawingClearsTheTerminalAndPaintsTheScreenBlack) {
  TerminalConsole t({30, 100});
  t.console.setColor(7, 0);
  t.console.clearScreen();
  EXPECT_EQ(1, t.terminal.clears);
  // Blank cells count too: all 2000 are sent, since only a painted cell gets the black background.
  EXPECT_EQ(80 * 25, t.terminal.glyphs);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(37, t.terminal.cell(r, c).fg);
      ASSERT_EQ(40, t.terminal.cell(r, c).bg);  // an explicit black, not the default
    }
  }
  // Beyond 80x25 the terminal is left alone.
  EXPECT_EQ(49, t.terminal.cell(25, 0).bg);
  EXPECT_EQ(49, t.terminal.cell(0, 80).bg);
}

TEST(TerminalDisplay, SendsOnlyTheChangedCellsInOneWrite) {
  TerminalConsole t;
  t.start();
  t.console.locate(3, 10);
  t.console.print("Hi");
  // The cursor move and the text share one send.
  EXPECT_EQ(1, t.terminal.sends);
  EXPECT_EQ(2, t.terminal.glyphs);
  EXPECT_EQ("         Hi", t.terminal.rowText(2));
  EXPECT_EQ(2, t.terminal.cursorRow());
  // Nine blanks and two letters fill columns 0 to 10, so the cursor rests on 11.
  EXPECT_EQ(11, t.terminal.cursorCol());
  EXPECT_TRUE(t.terminal.cursorVisible());

  t.terminal.resetCounts();
  t.console.locate(3, 10);
  t.console.print("Ho");  // the H is there already
  EXPECT_EQ(1, t.terminal.glyphs);
  EXPECT_EQ("         Ho", t.terminal.rowText(2));

  t.terminal.resetCounts();
  t.present();  // nothing changed, nothing to send
  EXPECT_EQ(0, t.terminal.sends);
}

TEST(TerminalDisplay, SendsColoursOnlyWhenTheyChange) {
  TerminalConsole t;
  t.start();
  t.console.setColor(15, 0);
  t.console.print("ab");
  t.console.setColor(14, 1);
  t.console.print("cd");
  t.console.setColor(14, 1);
  t.console.print("ef");
  EXPECT_EQ(6, t.terminal.glyphs);
  // One change to 15 on 0 and one to 14 on 1; setting the same pair again sends nothing.
  EXPECT_EQ(2, t.terminal.sgrs);
  const int expected[][2] = {{97, 40}, {97, 40}, {93, 44}, {93, 44}, {93, 44}, {93, 44}};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(expected[c][0], t.terminal.cell(0, c).fg) << c;
    EXPECT_EQ(expected[c][1], t.terminal.cell(0, c).bg) << c;
  }
}

TEST(TerminalDisplay, ShowsPcGlyphsAsTheirUnicodeCharacters) {
  TerminalConsole t;
  t.start();
  // Codes 0x01, 0x1f and 0x7f are control codes in ASCII but must arrive as glyphs here, not act
  // on the terminal.
  t.console.print(Cp437Text{"\x82\x01\xdb\x1f\x7f"});
  EXPECT_EQ("\xc3\xa9\xe2\x98\xba\xe2\x96\x88\xe2\x96\xbc\xe2\x8c\x82", t.terminal.rowText(0));
}

TEST(TerminalDisplay, ASmallTerminalShowsTheRowsAroundTheCursor) {
  TerminalConsole t({10, 40});
  t.start();
  // At most 56 characters, so no row wraps in the 80-column model; the 40-column terminal cuts it
  // off.
  for (int i = 1; i <= 20; ++i) t.console.printLine("row " + std::to_string(i) + std::string(50, '.'));
  t.console.print("Go on?");
  // Model rows 12..21 on the terminal's ten rows, the cursor on its last one.
  EXPECT_EQ("row 12" + std::string(34, '.'), t.terminal.rowText(0));
  EXPECT_EQ("row 20" + std::string(34, '.'), t.terminal.rowText(8));
  EXPECT_EQ("Go on?", t.terminal.rowText(9));
  EXPECT_EQ(9, t.terminal.cursorRow());
  EXPECT_EQ(6, t.terminal.cursorCol());

  // Back up to the top: the window follows the cursor, and no further.
  t.console.locate(5, 70);
  t.present();
  EXPECT_EQ("row 5" + std::string(35, '.'), t.terminal.rowText(0));
  EXPECT_EQ(0, t.terminal.cursorRow());
  // Column 70 is index 69, past the right edge, so the cursor is held at 39.
  EXPECT_EQ(39, t.terminal.cursorCol());  // the last column there is
}

TEST(TerminalDisplay, ARedrawRequestClearsAndDrawsEverythingAtTheNewSize) {
  TerminalConsole t({10, 80});
  t.start();
  t.console.printLine("Title");
  t.terminal.resize({25, 80});
  t.terminal.resetCounts();
  // Nothing is printed after the resize, so the whole repaint comes from this call.
  t.display.refresh();
  EXPECT_EQ(1, t.terminal.clears);
  EXPECT_EQ(80 * 25, t.terminal.glyphs);
  EXPECT_EQ("Title", t.terminal.rowText(0));
}

TEST(TerminalDisplay, FinishLeavesTheScreenAndPutsThePromptBelowIt) {
  struct Case {
    const char* name;
    TerminalSize size;
    void (*write)(Console&);
    int promptRow;   // 0-based, on the terminal
    std::string topRow;  // what the terminal's first row shows afterwards
  };
  // The prompt goes on the first free row below both text and cursor. Text at model row 10 has
  // index 9, so the prompt lands on 10. With row 24 in use there is no row below: the terminal
  // scrolls, r1 leaves the top and the prompt takes row 24.
  const Case cases[] = {
      {"after a line end: on the cursor's row", {25, 80},
       [](Console& c) { c.printLine("Title"); c.printLine(); c.printLine("last"); }, 3, "Title"},
      {"inside a row: the row below", {25, 80},
       [](Console& c) { c.printLine("Title"); c.print("half"); }, 2, "Title"},
      {"cursor above the last text: below the text", {25, 80},
       [](Console& c) { c.locate(10, 1); c.print("low"); c.locate(2, 1); }, 10, ""},
      {"a full screen scrolls the terminal by one", {25, 80},
       [](Console& c) { for (int i = 1; i <= 24; ++i) c.printLine("r" + std::to_string(i)); c.print("last"); },
       24, "r2"},
      {"a small terminal scrolls its window to the last text", {10, 80},
       [](Console& c) { c.locate(20, 1); c.print("end"); c.locate(1, 1); }, 9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalConsole t(c.size);
    t.start();
    c.write(t.console);
    t.console.setColor(7, 0);
    t.console.finish();
    EXPECT_EQ(c.promptRow, t.terminal.cursorRow());
    EXPECT_EQ(0, t.terminal.cursorCol());
    // 39 and 49 are the terminal's own default colours, not the 37 and 40 that setColor(7, 0)
    // gives.
    EXPECT_EQ(39, t.terminal.fg());
    EXPECT_EQ(49, t.terminal.bg());
    EXPECT_TRUE(t.terminal.cursorVisible());
    EXPECT_EQ(c.topRow, t.terminal.rowText(0));
  }
}

TEST(TerminalDisplay, KeepsTheExitMoveForASignalUpToDate) {
  TerminalConsole t;
  t.start();
  t.console.printLine("Title");
  t.console.print("Question? ");
  // Played on the terminal, the move leaves the cursor below the question.
  t.terminal.send(t.terminal.exitMove);
  EXPECT_EQ(2, t.terminal.cursorRow());
  EXPECT_EQ(0, t.terminal.cursorCol());
  EXPECT_EQ(39, t.terminal.fg());
}

}  // namespace
}  // namespace quarvo::testing
