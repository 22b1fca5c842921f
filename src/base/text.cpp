/*
 * Upper-cases, pads and compares text byte by byte, with asciiUpper as the one case rule, so no
 * locale plays a part. The start and end tests cut a slice and leave the comparison to
 * sameIgnoringCase.
 */
#include "base/text.h"

#include <algorithm>

namespace quarvo {

std::string asciiUpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = asciiUpper(c);
  return upper;
}

std::string padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  text.insert(right ? text.begin() : text.end(), width - text.size(), ' ');
  return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && sameIgnoringCase(text.substr(0, start.size()), start);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  // Without the size test the unsigned subtraction would wrap and substr would throw.
  return text.size() >= end.size() && sameIgnoringCase(text.substr(text.size() - end.size()), end);
}

}  // namespace quarvo
