#include "console/screen_model.h"

#include <algorithm>

#include "base/cp437.h"

namespace quarvo {

ScreenModel::ScreenModel() { clear(); }

void ScreenModel::clear() {
  if (onClear) onClear(*this);
  rows_[0].fill(Cell{' ', attr_});
  std::fill(rows_.begin() + 1, rows_.end(), rows_[0]);  // whole rows copy as blocks
  wrapped_.fill(false);
  row_ = col_ = 0;
  wrapPending_ = false;
}

void ScreenModel::setForeground(int fg) {
  attr_ = makeAttr(fg, attrBackground(attr_));
}

void ScreenModel::setColors(int fg, int bg) { attr_ = makeAttr(fg, bg); }

void ScreenModel::moveCursor(int row, int col) {
  row_ = std::clamp(row, 0, kRows - 1);
  col_ = std::clamp(col, 0, kCols - 1);
  wrapPending_ = false;
}

void ScreenModel::put(std::uint8_t ch) {
  if (ch == kCursorUp) {
    if (row_ > 0) --row_;
    return;
  }
  place(Cell{ch, attr_});
}

void ScreenModel::putHostChar(char32_t cp) { place(Cell{'?', attr_, cp}); }

void ScreenModel::place(const Cell& cell) {
  if (wrapPending_) {
    wrapPending_ = false;
    const int wrappedRow = row_;
    lineEnd();
    wrapped_[row_ == wrappedRow ? wrappedRow - 1 : wrappedRow] = true;
  }
  rows_[row_][col_] = cell;
  if (col_ == kCols - 1) {
    wrapPending_ = true;
  } else {
    ++col_;
  }
}

void ScreenModel::write(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A run of plain characters that fits the row is stored in one go.
    if (!wrapPending_ && col_ < kCols - 1) {
      Row& row = rows_[row_];
      const std::size_t room = static_cast<std::size_t>(kCols - 1 - col_);
      const std::size_t end = std::min(bytes.size(), i + room);
      std::size_t k = i;
      while (k < end && static_cast<std::uint8_t>(bytes[k]) != kCursorUp) {
        row[col_++] = Cell{static_cast<std::uint8_t>(bytes[k]), attr_};
        ++k;
      }
      if (k > i) {
        i = k;
        continue;
      }
    }
    put(static_cast<std::uint8_t>(bytes[i++]));
  }
}

void ScreenModel::lineEnd() {
  wrapPending_ = false;
  wrapped_[row_] = false;
  col_ = 0;
  if (row_ == kRows - 1) {
    scrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::scrollUp() {
  if (onScrollOff) onScrollOff(rows_[0]);
  std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
  std::move(wrapped_.begin() + 1, wrapped_.end(), wrapped_.begin());
  rows_[kRows - 1].fill(Cell{' ', attr_});
  wrapped_[kRows - 1] = false;
}

std::string ScreenModel::rowText(int row) const {
  std::string out;
  for (const Cell& c : rows_[row]) out.push_back(static_cast<char>(c.ch));
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string ScreenModel::rowUtf8(int row) const { return rowUtf8(rows_[row]); }

std::string ScreenModel::rowUtf8(const Row& row) {
  int end = kCols;
  while (end > 0 && row[end - 1].ch == ' ' && row[end - 1].hostChar == 0) --end;
  std::string out;
  for (int c = 0; c < end; ++c) {
    const Cell& cell = row[c];
    appendUtf8(out, cell.hostChar != 0 ? cell.hostChar : cp437CodePoint(cell.ch));
  }
  return out;
}

std::string ScreenModel::text() const {
  std::string out;
  for (int r = 0; r <= lastUsedRow(); ++r) out += rowUtf8(r) + "\n";
  return out;
}

int ScreenModel::lastUsedRow() const {
  for (int r = kRows - 1; r >= 0; --r) {
    for (const Cell& c : rows_[r]) {
      if (c.ch != ' ') return r;
    }
  }
  return -1;
}

}  // namespace quarvo
