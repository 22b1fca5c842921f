#include "host/wildcard.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "base/utf8.h"

namespace quarvo {
namespace {

// Glob matching with one remembered "*": on a mismatch the last "*" takes one
// more character. Linear in practice, never exponential. As on a DOS disk,
// where names are padded with blanks that "?" matches, a run of "?" that
// meets the dot or the end of the name matches nothing there. A character is
// a UTF-8 character, or a byte that starts none.
bool globMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && pattern[p] == '?' && name[n] == '.') {
      while (p < pattern.size() && pattern[p] == '?') ++p;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += utf8UnitLength(name, n);
    } else if (p < pattern.size() && asciiUpper(pattern[p]) == asciiUpper(name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      resumeAt += utf8UnitLength(name, resumeAt);
      n = resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name) {
  if (globMatch(pattern, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  // No dot: the extension is empty, so an extension pattern of stars alone
  // (or none) takes it, and the rest of the pattern must match the name.
  const std::size_t dot = pattern.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  if (pattern.find_first_not_of("*?", dot + 1) != std::string_view::npos) return false;
  return globMatch(pattern.substr(0, dot), name);
}

std::string nameOrderKey(std::string_view name) {
  // The part before the first dot, a NUL (which no name holds, and which
  // sorts a shorter part first), then the rest.
  std::string key = asciiUpperCased(name);
  const std::size_t dot = key.find('.');
  if (dot == std::string::npos) {
    key.push_back('\0');
  } else {
    key[dot] = '\0';
  }
  return key;
}

bool precedesInNameOrder(std::string_view a, std::string_view b) {
  const auto folded = [](char x, char y) {
    return static_cast<unsigned char>(asciiUpper(x)) < static_cast<unsigned char>(asciiUpper(y));
  };
  const auto less = [&](std::string_view x, std::string_view y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), folded);
  };
  // The name before the first dot first, then the extension, as DIR orders
  // DOS names: A.NES comes before A-B.NES.
  const auto split = [](std::string_view name) {
    const std::size_t dot = name.find('.');
    return std::pair{name.substr(0, dot), dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1)};
  };
  const auto [nameA, extensionA] = split(a);
  const auto [nameB, extensionB] = split(b);
  if (less(nameA, nameB)) return true;
  if (less(nameB, nameA)) return false;
  if (less(extensionA, extensionB)) return true;
  if (less(extensionB, extensionA)) return false;
  return a < b;
}

}  // namespace quarvo
