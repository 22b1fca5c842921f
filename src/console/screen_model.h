#pragma once
// The 80x25 text screen every console draws from: cells of a CP437 character
// code and a colour attribute, a cursor and the colours for the next output.
// A cell may instead hold a character of host text that CP437 lacks (see
// host_text.h); it still takes one column.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quarvo {

// Colours of the 16-colour text palette, in PC (BIOS) order.
enum Color : std::uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
  kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9,
  kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kLightMagenta = 13,
  kYellow = 14, kBrightWhite = 15,
};

// An attribute byte: foreground in the low nibble, background in the high one.
constexpr std::uint8_t makeAttr(int fg, int bg) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x0F) << 4));
}
constexpr int attrForeground(std::uint8_t attr) { return attr & 0x0F; }
constexpr int attrBackground(std::uint8_t attr) { return attr >> 4; }

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr std::uint8_t kCursorUp = 30;  // moves up a row instead of showing

  struct Cell {
    Cell() = default;
    constexpr Cell(std::uint8_t code, std::uint8_t colours, char32_t host = 0)
        : ch(code), attr(colours), hostChar(host) {}

    std::uint8_t ch = ' ';
    std::uint8_t attr = makeAttr(kLightGrey, kBlack);
    std::uint16_t unused = 0;  // no padding: rows compare as bytes
    // A character that CP437 lacks, shown instead of ch (which is then '?',
    // for text that can hold CP437 only); 0 for none.
    char32_t hostChar = 0;
    bool operator==(const Cell&) const = default;
  };
  using Row = std::array<Cell, kCols>;

  ScreenModel();

  // Blanks every cell in the current colours; cursor to the top-left corner.
  void clear();
  void setForeground(int fg);
  void setColors(int fg, int bg);
  std::uint8_t attr() const { return attr_; }

  // 0-based position; values outside the screen are clamped.
  void moveCursor(int row, int col);
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

  // Writes one character at the cursor and advances it. Past column 80 the
  // output continues on the next row (the wrap happens with the next character,
  // so a line end right after column 80 does not leave an empty row).
  // Character 30 is not shown: it moves the cursor up one row (none on row 1).
  void put(std::uint8_t ch);
  void write(std::string_view bytes);
  // Writes a character that CP437 lacks as put() does, into one cell.
  // REQUIRES: it takes one column on a terminal (takesOneColumn).
  void putHostChar(char32_t cp);
  // Column 1 of the next row; on the bottom row the screen scrolls up.
  void lineEnd();

  const Cell& cell(int row, int col) const { return rows_[row][col]; }
  // True when the row's text goes on in the next row: the output passed
  // column 80 there, with no line end of its own.
  bool rowWrapped(int row) const { return wrapped_[row]; }
  const Row& row(int r) const { return rows_[r]; }
  // The column of a row from which on it holds nothing but the blanks it was
  // blanked with (written again or not): 0 for an empty row.
  int rowExtent(int r) const { return extent_[r]; }

  // The CP437 characters of a row, trailing blanks trimmed ('?' for a
  // character that CP437 lacks).
  std::string rowText(int row) const;
  // The row in UTF-8, trailing blanks trimmed.
  std::string rowUtf8(int row) const;
  static std::string rowUtf8(const Row& row);
  // Every row in UTF-8, one per line, trailing blank rows dropped.
  std::string text() const;
  // Index of the lowest row holding a non-blank character, or -1.
  int lastUsedRow() const;

  // Called with the top row just before a scroll pushes it off the screen,
  // and with the whole screen just before it is cleared.
  std::function<void(const Row&)> onScrollOff;
  std::function<void(const ScreenModel&)> onClear;

 private:
  void place(const Cell& cell);
  void scrollUp();

  std::array<Row, kRows> rows_{};
  std::array<bool, kRows> wrapped_{};
  std::array<std::uint8_t, kRows> extent_{};     // see rowExtent()
  std::array<std::uint8_t, kRows> blankAttr_{};  // the colours a row was blanked in
  int row_ = 0;
  int col_ = 0;
  bool wrapPending_ = false;
  std::uint8_t attr_ = makeAttr(kLightGrey, kBlack);
};

}  // namespace quarvo
