/*
 * Redraws a single line by returning to its first column, with shownWidth_ carrying the last
 * text's length to the next show() so that leftovers can be blanked.
 */
#include "console/progress_line.h"

#include <algorithm>

namespace quarvo {
namespace {

constexpr int kDefaultColumns = 80;

// The first bytes of UTF-8 text that make up at most `width` characters,
// and how many characters those are.
std::pair<std::size_t, std::size_t> prefixOfWidth(std::string_view text, std::size_t width) {
  std::size_t characters = 0;
  std::size_t end = 0;
  while (end < text.size()) {
    // Continuation bytes (10xxxxxx) stay with their lead byte, so a cut never splits a character:
    // C3 A9 counts as one.
    std::size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (characters == width) break;
    ++characters;
    end = next;
  }
  return {end, characters};
}

}  // namespace

TerminalProgressLine::TerminalProgressLine(std::function<void(std::string_view)> write,
                                           std::function<int()> columns)
    : write_(std::move(write)), columns_(std::move(columns)) {}

void TerminalProgressLine::show(std::string_view text) {
  const int columns = columns_ ? columns_() : 0;
  const std::size_t width = static_cast<std::size_t>(std::max(1, (columns > 0 ? columns : kDefaultColumns) - 1));
  const auto [bytes, characters] = prefixOfWidth(text, width);
  std::string line = "\r";
  line.append(text.substr(0, bytes));
  // Going from 10 characters to 7 adds 3 blanks; the text is then sent again to leave the cursor
  // right behind it.
  if (characters < shownWidth_) {
    line.append(shownWidth_ - characters, ' ');
    line += '\r';
    line.append(text.substr(0, bytes));
  }
  shownWidth_ = characters;
  shown_ = true;
  write_(line);
}

void TerminalProgressLine::finish() {
  // With nothing shown there is no line to end. The width is reset because the next text starts on
  // a fresh line.
  if (shown_) write_("\n");
  shown_ = false;
  shownWidth_ = 0;
}

}  // namespace quarvo
