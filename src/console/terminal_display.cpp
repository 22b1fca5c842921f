#include "console/terminal_display.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/cp437.h"

namespace quarvo {
namespace {

// ANSI colour index of each PC colour: red (4) and blue (1) change places.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kClearTerminal = "\x1b[0m\x1b[H\x1b[2J";

// Rows compared as bytes: a cell has no padding.
static_assert(std::has_unique_object_representations_v<ScreenModel::Cell>);
bool sameCells(const ScreenModel::Row& a, const ScreenModel::Row& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

std::string cursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace

int ansiForeground(int pcColor) {
  const int base = kAnsiOfPc[pcColor & 7];
  return (pcColor & 8) ? 90 + base : 30 + base;
}

int ansiBackground(int pcColor) { return ansiForeground(pcColor) + 10; }

TerminalDisplay::TerminalDisplay(TerminalPort& port) : port_(port) {}

void TerminalDisplay::attach(ScreenModel& model) { model_ = &model; }

void TerminalDisplay::changed(const ScreenModel& model) { draw(model, model.cursorRow()); }

void TerminalDisplay::present(const ScreenModel& model) { draw(model, model.cursorRow()); }

void TerminalDisplay::refresh() {
  if (model_) draw(*model_, model_->cursorRow());
}

void TerminalDisplay::finish(const ScreenModel& model) {
  draw(model, std::max(model.cursorRow(), model.lastUsedRow()));
  port_.send(exitMove(model));
  port_.setExitMove({});  // the screen is finished: a late signal moves nothing
  cursorRow_ = cursorCol_ = attr_ = -1;
}

void TerminalDisplay::draw(const ScreenModel& model, int focusRow) {
  if (!started_ || port_.takeRedrawRequest()) startOver();
  chooseTop(focusRow);
  const int rows = std::min(size_.rows, ScreenModel::kRows);
  const int cols = std::min(size_.cols, ScreenModel::kCols);
  bool drewCells = false;
  for (int r = 0; r < rows; ++r) {
    const ScreenModel::Row& row = model.row(top_ + r);
    if (known_[r] && sameCells(row, shown_[r])) continue;
    for (int c = 0; c < cols; ++c) {
      const ScreenModel::Cell& cell = row[c];
      if (known_[r] && shown_[r][c] == cell) continue;
      if (!drewCells) out_ += kHideCursor;
      drewCells = true;
      moveTo(r, c);
      useAttr(cell.attr);
      appendUtf8(out_, cell.hostChar != 0 ? cell.hostChar : cp437CodePoint(cell.ch));
      // After the terminal's last column its cursor waits to wrap: unknown.
      cursorCol_ = c + 1 < size_.cols ? c + 1 : -1;
    }
    // Columns beyond a narrow terminal count as shown: they never will be.
    shown_[r] = row;
    known_[r] = true;
  }
  moveTo(std::clamp(model.cursorRow() - top_, 0, rows - 1), std::min(model.cursorCol(), cols - 1));
  if (drewCells) out_ += kShowCursor;
  if (!out_.empty()) {
    port_.send(out_);
    out_.clear();
    port_.setExitMove(exitMove(model));
  }
}

// A terminal of unknown content (the start, a resize, back from a suspend) is
// cleared, and everything is drawn again.
void TerminalDisplay::startOver() {
  const TerminalSize size = port_.size();
  size_ = {std::max(size.rows, 1), std::max(size.cols, 1)};
  out_ += kClearTerminal;
  known_.fill(false);
  cursorRow_ = cursorCol_ = attr_ = -1;
  started_ = true;
}

// Moves the window of terminal rows as little as it takes to keep the focus
// row in view. Every cell of a moved window is compared again anyway.
void TerminalDisplay::chooseTop(int focusRow) {
  const int rows = std::min(size_.rows, ScreenModel::kRows);
  if (focusRow < top_) top_ = focusRow;
  if (focusRow >= top_ + rows) top_ = focusRow - rows + 1;
  top_ = std::clamp(top_, 0, ScreenModel::kRows - rows);
}

void TerminalDisplay::moveTo(int row, int col) {
  if (row == cursorRow_ && col == cursorCol_) return;
  out_ += cursorTo(row, col);
  cursorRow_ = row;
  cursorCol_ = col;
}

void TerminalDisplay::useAttr(std::uint8_t attr) {
  if (attr == attr_) return;
  const int fg = attrForeground(attr);
  const int bg = attrBackground(attr);
  if (attr_ < 0) {
    out_ += "\x1b[0;" + std::to_string(ansiForeground(fg)) + ";" + std::to_string(ansiBackground(bg)) + "m";
  } else if (fg != attrForeground(attr_) && bg != attrBackground(attr_)) {
    out_ += "\x1b[" + std::to_string(ansiForeground(fg)) + ";" + std::to_string(ansiBackground(bg)) + "m";
  } else if (fg != attrForeground(attr_)) {
    out_ += "\x1b[" + std::to_string(ansiForeground(fg)) + "m";
  } else {
    out_ += "\x1b[" + std::to_string(ansiBackground(bg)) + "m";
  }
  attr_ = attr;
}

// Colours reset, cursor to column 1 of the first row after the screen's
// output, on the terminal; a row below its bottom is reached by scrolling.
std::string TerminalDisplay::exitMove(const ScreenModel& model) const {
  const int cursorRowsUsed = model.cursorRow() + (model.cursorCol() > 0 ? 1 : 0);
  const int below = std::max(model.lastUsedRow() + 1, cursorRowsUsed) - top_;
  std::string move(kResetColours);
  if (below < size_.rows) {
    move += cursorTo(below, 0);
  } else {
    move += cursorTo(size_.rows - 1, 0);
    for (int r = size_.rows - 1; r < below; ++r) move += "\r\n";
  }
  move += kShowCursor;
  return move;
}

}  // namespace quarvo
