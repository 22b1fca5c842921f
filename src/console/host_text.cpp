#include "console/host_text.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/utf8.h"
#include "console/one_column.h"
#include "console/screen_model.h"

namespace quarvo {
namespace {

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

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
    const auto start = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), isHigh);
    const auto end = std::find_if_not(start, text.end(), isHigh);
    const auto from = static_cast<std::size_t>(start - text.begin());
    const auto to = static_cast<std::size_t>(end - text.begin());
    model.write(text.substr(i, from - i));
    writeHighRun(model, text.substr(from, to - from));
    i = to;
  }
}

void writeCp437Text(ScreenModel& model, Cp437Text text) { model.write(text.bytes); }

}  // namespace quarvo
