#include "console/host_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "base/host_names.h"
#include "console/one_column.h"
#include "console/screen_model.h"

namespace quarvo {
namespace {

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The UTF-8 character at text[i], which it passes; nothing (and i passes
// one byte) when no valid character starts there.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// The CP437 code of a character from U+0080 up, where CP437 has it (its
// upper half; the glyphs of the control codes are not taken back).
std::optional<std::uint8_t> cp437CodeOf(char32_t cp) {
  static const std::array<char32_t, 128> glyphs = [] {
    std::array<char32_t, 128> upper{};
    for (int code = 0x80; code <= 0xFF; ++code) upper[code - 0x80] = cp437CodePoint(static_cast<std::uint8_t>(code));
    return upper;
  }();
  const auto* found = std::find(glyphs.begin(), glyphs.end(), cp);
  if (found == glyphs.end()) return std::nullopt;
  return static_cast<std::uint8_t>(0x80 + (found - glyphs.begin()));
}

void writeHostRun(ScreenModel& model, std::string_view run) {
  std::size_t i = 0;
  while (i < run.size()) {
    const std::optional<char32_t> cp = nextCharacter(run, i);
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

void writeText(ScreenModel& model, std::string_view text) {
  if (!anyHostNames()) {
    model.write(text);
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const auto start = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), isHigh);
    const auto end = std::find_if_not(start, text.end(), isHigh);
    const auto from = static_cast<std::size_t>(start - text.begin());
    const auto to = static_cast<std::size_t>(end - text.begin());
    model.write(text.substr(i, from - i));
    const std::string_view run = text.substr(from, to - from);
    if (!run.empty() && isHostNameRun(run)) {
      writeHostRun(model, run);
    } else {
      model.write(run);
    }
    i = to;
  }
}

}  // namespace quarvo
