#include "console/host_text.h"

#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/program_name.h"
#include "base/utf8.h"
#include "console/one_column.h"
#include "console/screen_model.h"

namespace quarvo {
namespace {

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// A byte that plain ASCII output does not take as it is: one from 0x80 up,
// or the mark of a name's byte.
bool isSpecial(char c) { return isHigh(c) || c == kLiteralMark; }

// Where the first special byte is, from `i` on; the text's size when there
// is none. Eight bytes at a time: most text is ASCII.
std::size_t firstSpecial(std::string_view text, std::size_t i) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
  while (i + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const bool zeroByte = ((word - kLowBits) & ~word & kHighBits) != 0;
    if ((word & kHighBits) || zeroByte) break;
    i += 8;
  }
  while (i < text.size() && !isSpecial(text[i])) ++i;
  return i;
}

// A run of bytes from 0x80 up, character by character.
void writeHighRun(ScreenModel& model, std::string_view run) {
  std::size_t i = 0;
  while (i < run.size()) {
    const std::optional<char32_t> cp = nextUtf8(run, i);
    if (!cp) {
      model.put('?');
    } else if (const auto code = cp437CodeOf(*cp)) {
      model.put(*code);
    } else if (takesOneColumn(*cp)) {
      model.putHostChar(*cp);
    } else {
      model.put('?');
    }
  }
}

}  // namespace

void writeHostText(ScreenModel& model, std::string_view text) {
  // ASCII, the bulk of every text, goes to the model as it is; only the
  // runs of bytes from 0x80 up are decoded.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t from = firstSpecial(text, i);
    model.write(text.substr(i, from - i));
    if (from == text.size()) break;
    if (text[from] == kLiteralMark) {
      // A byte of a name: its glyph, whatever it is (a control character's
      // picture, never a cursor move).
      if (from + 1 < text.size()) model.putGlyph(static_cast<std::uint8_t>(text[from + 1]));
      i = from + 2;
      continue;
    }
    std::size_t to = from;
    while (to < text.size() && isHigh(text[to])) ++to;
    writeHighRun(model, text.substr(from, to - from));
    i = to;
  }
}

void writeCp437Text(ScreenModel& model, Cp437Text text) { model.write(text.bytes); }

}  // namespace quarvo
