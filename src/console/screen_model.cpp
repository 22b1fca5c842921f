#include "console/screen_model.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "base/cp437.h"

namespace quarvo {

ScreenModel::ScreenModel() {
  blankAttr_.fill(static_cast<std::uint8_t>(~attr_));  // every row is blanked at once
  clear();
}

void ScreenModel::clear() {
  if (onClear) onClear(*this);
  // Only what was written since, or rows blanked in other colours, is
  // blanked again: a screen of a few short lines costs a few cells.
  const Cell blank{' ', attr_};
  for (int r = 0; r < kRows; ++r) {
    if (blankAttr_[r] == attr_) {
      std::fill_n(rows_[r].begin(), extent_[r], blank);  // the rest is blank in these colours
    } else {
      rows_[r].fill(blank);
      blankAttr_[r] = attr_;
    }
    extent_[r] = 0;
  }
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
  if (!(cell == Cell{' ', blankAttr_[row_]})) {
    extent_[row_] = std::max<std::uint8_t>(extent_[row_], static_cast<std::uint8_t>(col_ + 1));
  }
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
      const char* const from = bytes.data() + i;
      const std::size_t room = std::min(bytes.size() - i, static_cast<std::size_t>(kCols - 1 - col_));
      std::size_t run = 0;  // the rows are short: no call to find the cursor-up
      while (run < room && static_cast<std::uint8_t>(from[run]) != kCursorUp) ++run;
      if (run > 0) {
        Cell* const to = rows_[row_].data() + col_;
        const std::uint8_t attr = attr_;
        // Blanks in the colours the row was blanked in, where the row holds
        // such blanks already (from its extent on), change nothing: they are
        // neither stored nor do they move the extent.
        const bool blankColours = attr == blankAttr_[row_];
        std::size_t shown = run;
        if (blankColours) {
          while (shown > 0 && from[shown - 1] == ' ') --shown;
        }
        const std::size_t written = extent_[row_] > col_ ? static_cast<std::size_t>(extent_[row_] - col_) : 0;
        const std::size_t stored = blankColours ? std::max(shown, std::min(run, written)) : run;
        // A cell is 8 bytes, code and colours in the first two: one store each.
        static_assert(sizeof(Cell) == 8 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1 &&
                      std::endian::native == std::endian::little);
        const std::uint64_t colours = std::uint64_t{attr} << 8;
        for (std::size_t k = 0; k < stored; ++k) {
          const std::uint64_t cell = colours | static_cast<std::uint8_t>(from[k]);
          std::memcpy(static_cast<void*>(to + k), &cell, sizeof cell);
        }
        if (shown > 0) {
          extent_[row_] = std::max<std::uint8_t>(extent_[row_], static_cast<std::uint8_t>(col_ + static_cast<int>(shown)));
        }
        col_ += static_cast<int>(run);
        i += run;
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
  std::move(extent_.begin() + 1, extent_.end(), extent_.begin());
  std::move(blankAttr_.begin() + 1, blankAttr_.end(), blankAttr_.begin());
  rows_[kRows - 1].fill(Cell{' ', attr_});
  wrapped_[kRows - 1] = false;
  extent_[kRows - 1] = 0;
  blankAttr_[kRows - 1] = attr_;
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
    for (int c = 0; c < extent_[r]; ++c) {
      if (rows_[r][c].ch != ' ') return r;
    }
  }
  return -1;
}

}  // namespace quarvo
