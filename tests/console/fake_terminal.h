/*
 * Bytes given to send() are parsed and applied to a grid of cells, so a test can send output and
 * then read back glyphs, colours and the cursor. send() splits the bytes into control characters,
 * CSI sequences and glyphs, and passes them to lineFeed(), csi() and put(). Those share the
 * cursor, the current colours and the pending wrap. The parser keeps no state between calls, so
 * each send() must hold whole sequences and whole UTF-8 characters.
 */
#pragma once
// A small ANSI terminal for tests of what a display sends: it understands
// cursor moves (CSI row;col H), colours (SGR), clearing (CSI 2J), cursor
// visibility (CSI ?25 l/h), CR, LF and UTF-8 text, and fails the test on any
// other byte sequence. It counts what it was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "console/terminal_display.h"

namespace quarvo::testing {

class FakeTerminal final : public TerminalPort {
 public:
  struct Cell {
    char32_t glyph = U' ';
    int fg = 39;  // SGR numbers; 39 and 49 are the terminal's default colours
    int bg = 49;
  };

  // The colour members have their defaults before this body runs, so the first clear() fills the
  // grid with 39 on 49.
  explicit FakeTerminal(TerminalSize size) : size_(size) { clear(); }

  void send(std::string_view bytes) override;
  TerminalSize size() override { return size_; }
  // Reading the request also clears it: several resizes before one call are reported once.
  bool takeRedrawRequest() override {
    const bool asked = redrawAsked_;
    redrawAsked_ = false;
    return asked;
  }
  // The bytes are only recorded for the test to inspect; they are not run through send().
  void setExitMove(std::string_view bytes) override { exitMove = std::string(bytes); }

  // The terminal changes size, as it tells the program with SIGWINCH.
  void resize(TerminalSize size) {
    // The grid and the cursor stay as they were; only clear() rebuilds cells_ to the new size, so
    // CSI 2J must come before writing beyond the old bounds.
    size_ = size;
    redrawAsked_ = true;
  }

  const Cell& cell(int row, int col) const { return cells_[row][col]; }  // 0-based
  // A row's glyphs in UTF-8, trailing blanks trimmed.
  std::string rowText(int row) const;
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  bool cursorVisible() const { return cursorVisible_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }

  // Counts since the last resetCounts().
  int sends = 0;
  int glyphs = 0;
  // Counts sequences, not parameters: CSI 93;44 m adds one.
  int sgrs = 0;
  int clears = 0;
  void resetCounts() { sends = glyphs = sgrs = clears = 0; }
  std::string exitMove;

 private:
  void clear();
  void put(char32_t glyph);
  void lineFeed();
  void csi(std::string_view parameters, char final);
  void sgr(std::string_view parameters);

  TerminalSize size_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0;
  int col_ = 0;
  // Set when a glyph has filled the last column: the cursor stays there, and the next glyph wraps
  // first.
  bool wrapPending_ = false;
  int fg_ = 39;
  int bg_ = 49;
  bool cursorVisible_ = true;
  bool redrawAsked_ = false;
};

inline void FakeTerminal::send(std::string_view bytes) {
  ++sends;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        ADD_FAILURE() << "escape without CSI at byte " << i;
        return;
      }
      // A CSI sequence ends at its first byte from 0x40 to 0x7E. For ESC [ 2 J, end is 3, the
      // parameters are "2" and the final byte is 'J'.
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end == bytes.size()) {
        ADD_FAILURE() << "unfinished CSI sequence";
        return;
      }
      csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else if (b == '\r') {
      col_ = 0;
      wrapPending_ = false;
      ++i;
    } else if (b == '\n') {
      lineFeed();
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      ADD_FAILURE() << "control byte " << int(b) << " sent to the terminal";
      ++i;
    } else {
      int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The mask keeps the lead byte's payload bits, and each following byte adds six. E2 98 83
      // gives 2, then 0x98, then U+2603.
      char32_t cp = length == 1 ? b : b & (0x3F >> (length - 1));
      for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      put(cp);
      i += length;
    }
  }
}

inline std::string FakeTerminal::rowText(int row) const {
  std::string text;
  for (const Cell& c : cells_[row]) appendUtf8(text, c.glyph);
  // On an all-blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

inline void FakeTerminal::clear() {
  // Blanks take the current colours, not the defaults, and the cursor does not move.
  cells_.assign(size_.rows, std::vector<Cell>(size_.cols, Cell{U' ', fg_, bg_}));
}

inline void FakeTerminal::put(char32_t glyph) {
  // Wrapping late lets a full row, even the bottom one, be written without scrolling. With 80
  // columns, the 80th glyph leaves col_ at 79 and the 81st goes to column 0 of the next row.
  if (wrapPending_) {
    col_ = 0;
    lineFeed();
  }
  cells_[row_][col_] = Cell{glyph, fg_, bg_};
  ++glyphs;
  if (col_ == size_.cols - 1) {
    wrapPending_ = true;
  } else {
    ++col_;
  }
}

inline void FakeTerminal::lineFeed() {
  // The column is kept; only CR or a wrap returns it to 0.
  wrapPending_ = false;
  if (row_ < size_.rows - 1) {
    ++row_;
    return;
  }
  // On the bottom row the screen scrolls: the top row is dropped and a blank one in the current
  // colours is added, so the row count holds.
  cells_.erase(cells_.begin());
  cells_.push_back(std::vector<Cell>(size_.cols, Cell{U' ', fg_, bg_}));
}

inline void FakeTerminal::csi(std::string_view parameters, char final) {
  // Any sequence, even a colour change, cancels a pending wrap, so a glyph sent next overwrites
  // the last column.
  wrapPending_ = false;
  if (final == 'H') {
    // Missing numbers count as 1: CSI H goes to the top left and CSI 5 H to row 4, column 0 of the
    // grid. Moves past an edge are clamped to it.
    int row = 1, col = 1;
    if (!parameters.empty() && std::sscanf(std::string(parameters).c_str(), "%d;%d", &row, &col) < 1) {
      ADD_FAILURE() << "bad cursor move";
    }
    row_ = std::clamp(row - 1, 0, size_.rows - 1);
    col_ = std::clamp(col - 1, 0, size_.cols - 1);
  } else if (final == 'm') {
    ++sgrs;
    sgr(parameters);
  } else if (final == 'J' && parameters == "2") {
    ++clears;
    clear();
  } else if ((final == 'l' || final == 'h') && parameters == "?25") {
    cursorVisible_ = final == 'h';
  } else {
    ADD_FAILURE() << "unexpected sequence CSI " << parameters << final;
  }
}

inline void FakeTerminal::sgr(std::string_view parameters) {
  std::size_t start = 0;
  // The <= makes empty parameters run once as 0, so CSI m resets both colours. "93;44" sets fg_ to
  // 93, then bg_ to 44, and ends with start at 6.
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const int n = end > start ? std::stoi(std::string(parameters.substr(start, end - start))) : 0;
    if (n == 0) {
      fg_ = 39;
      bg_ = 49;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      fg_ = n;
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      bg_ = n;
    } else {
      ADD_FAILURE() << "unexpected SGR " << n;
    }
    start = end + 1;
  }
}

}  // namespace quarvo::testing
