#pragma once
// The screen model drawn in the top-left 80x25 cells of an ANSI terminal.
// It keeps a copy of what the terminal shows and sends only the cells that
// differ: cursor moves as CSI row;col H, an SGR only when the colours change,
// the PC glyphs in UTF-8, all of one update in a single write. A terminal
// smaller than 80x25 shows the rows around the cursor and the columns that
// fit. At the end the last screen stays where it is and the cursor goes to
// the line below it, for the shell prompt.

#include <array>
#include <string>
#include <string_view>

#include "console/display.h"

namespace quarvo {

// A terminal's size in character cells.
struct TerminalSize {
  int rows = ScreenModel::kRows;
  int cols = ScreenModel::kCols;
};

// Where a TerminalDisplay's bytes go and what it learns of the terminal.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  // Sends bytes to the terminal.
  virtual void send(std::string_view bytes) = 0;
  // The terminal's size in cells (80x25 when it cannot tell).
  virtual TerminalSize size() = 0;
  // True once after the terminal was resized or given back to the program
  // after a suspend: what it shows is no longer known and must be redrawn.
  virtual bool takeRedrawRequest() = 0;
  // The bytes that would leave the cursor below the last screen, should the
  // program be ended by a signal before it can finish.
  virtual void setExitMove(std::string_view /*bytes*/) {}
};

// The SGR parameter of a PC palette colour (0 black, 1 blue, ... 15 bright
// white) as a foreground, 30-37 and 90-97, and as a background, 40-47 and
// 100-107: ANSI numbers its colours with red and blue swapped.
int ansiForeground(int pcColor);
int ansiBackground(int pcColor);

class TerminalDisplay final : public Display {
 public:
  // REQUIRES: port outlives the display.
  explicit TerminalDisplay(TerminalPort& port);

  // Remembers the model for refresh(). The terminal is cleared by the first
  // drawing, not here.
  void attach(ScreenModel& model) override;
  // Draws what changed, at once.
  void changed(const ScreenModel& model) override;
  void present(const ScreenModel& model) override;
  // Draws, resets the colours and puts the cursor at column 1 of the row
  // below the last row in use (or the cursor's row, whichever is lower),
  // scrolling the terminal when that row lies below its bottom.
  void finish(const ScreenModel& model) override;

  // Redraws when the port asks for it (a resize, a return from suspend):
  // called while the program waits for keys. Does nothing before attach().
  void refresh();

 private:
  // Brings the terminal in line with the model, keeping focusRow in view.
  void draw(const ScreenModel& model, int focusRow);
  void startOver();
  void chooseTop(int focusRow);
  void moveTo(int row, int col);
  void useAttr(std::uint8_t attr);
  std::string exitMove(const ScreenModel& model) const;

  TerminalPort& port_;
  const ScreenModel* model_ = nullptr;
  // What each terminal row shows, where known (not after a clear).
  std::array<ScreenModel::Row, ScreenModel::kRows> shown_{};
  std::array<bool, ScreenModel::kRows> known_{};
  TerminalSize size_{};
  bool started_ = false;
  int top_ = 0;  // the model row on the terminal's first row
  // Where the terminal's cursor is and which colours it writes in; -1: unknown.
  int cursorRow_ = -1;
  int cursorCol_ = -1;
  int attr_ = -1;
  std::string out_;
};

}  // namespace quarvo
