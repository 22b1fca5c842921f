#include "host/wildcard.h"

#include <algorithm>
#include <string>

namespace quarvo {
namespace {

char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Glob matching with one remembered "*": on a mismatch the last "*" takes one
// more character. Linear in practice, never exponential. As on a DOS disk,
// where names are padded with blanks that "?" matches, a run of "?" that
// meets the dot or the end of the name matches nothing there.
bool globMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && pattern[p] == '?' && name[n] == '.') {
      while (p < pattern.size() && pattern[p] == '?') ++p;
    } else if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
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

bool precedesInNameOrder(std::string_view a, std::string_view b) {
  const auto folded = [](char x, char y) {
    return static_cast<unsigned char>(foldCase(x)) < static_cast<unsigned char>(foldCase(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  return a < b;
}

}  // namespace quarvo
