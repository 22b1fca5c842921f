#include "console/host_text.h"

#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/utf8.h"
#include "console/one_column.h"
#include "console/screen_model.h"

namespace quarvo {
namespace {

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Where the first byte from 0x80 up is, from `i` on; the text's size when
// there is none. Eight bytes at a time: most text is ASCII.
std::size_t firstHigh(std::string_view text, std::size_t i) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  while (i + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & kHighBits) break;
    i += 8;
  }
  while (i < text.size() && !isHigh(text[i])) ++i;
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
    const std::size_t from = firstHigh(text, i);
    std::size_t to = from;
    while (to < text.size() && isHigh(text[to])) ++to;
    model.write(text.substr(i, from - i));
    writeHighRun(model, text.substr(from, to - from));
    i = to;
  }
}

void writeCp437Text(ScreenModel& model, Cp437Text text) { model.write(text.bytes); }

}  // namespace quarvo
