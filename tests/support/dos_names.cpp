/*
 * Takes DOS-style paths apart and picks the directory entry a name stands for, by comparing
 * strings alone. The two halves do not call each other: a caller splits the path, then looks up
 * each component among the names of its directory. Nothing is kept between calls.
 */
#include "support/dos_names.h"

#include <algorithm>

#include "host/fs_error.h"

namespace quarvo::testing {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void badName(std::string_view path) {
  throw FsError(FsErrorClass::kBadFileName, "bad file name: " + std::string(path));
}

}  // namespace

DosPath parseDosPath(std::string_view path) {
  // Unsigned, because bytes from 0x80 up would be negative in a signed char and be refused as
  // control codes.
  for (unsigned char c : path) {
    if (c == '*' || c == '?' || c < 0x20 || c == 0x7F) badName(path);
  }
  DosPath parsed;
  std::size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) {
    parsed.drive = upper(path[0]);
    pos = 2;
  }
  // The search starts after the drive, so "C:A:B" fails at its second colon and "1:GAME" at its
  // first.
  if (path.find(':', pos) != std::string_view::npos) badName(path);
  parsed.fromRoot = pos < path.size() && isSeparator(path[pos]);
  std::string current;
  // One step past the end stores the last component.
  for (std::size_t i = pos; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (!current.empty()) parsed.components.push_back(current);
      current.clear();
    } else {
      current.push_back(path[i]);
    }
  }
  return parsed;
}

bool sameDosName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) == upper(y); });
}

std::optional<std::string> findDosName(const std::vector<std::string>& names, std::string_view wanted) {
  if (std::find(names.begin(), names.end(), wanted) != names.end()) return std::string(wanted);
  std::optional<std::string> first;
  for (const std::string& name : names) {
    if (sameDosName(name, wanted) && (!first || name < *first)) first = name;
  }
  if (first) return first;
  const std::size_t lastNotDot = wanted.find_last_not_of('.');
  // All trailing dots go at once, so the recursion is one level deep. "." and ".." hold nothing
  // else and are left alone.
  if (wanted.size() > 1 && wanted.back() == '.' && lastNotDot != std::string_view::npos) {
    return findDosName(names, wanted.substr(0, lastNotDot + 1));
  }
  return std::nullopt;
}

}  // namespace quarvo::testing
