/*
 * Adds and removes the literal mark in two byte loops that undo each other, so a host name comes
 * back unchanged from its program name.
 */
#include "base/program_name.h"

namespace quarvo {

std::string programNameOf(std::string_view hostName) {
  std::string name;
  name.reserve(hostName.size());
  for (char c : hostName) {
    if (needsLiteralMark(static_cast<unsigned char>(c))) name.push_back(kLiteralMark);
    name.push_back(c);
  }
  return name;
}

std::string hostBytesOf(std::string_view programName) {
  std::string bytes;
  bytes.reserve(programName.size());
  for (std::size_t i = 0; i < programName.size(); ++i) {
    if (programName[i] == kLiteralMark) {
      // The byte after a mark is copied untested, so a marked NUL stays a NUL.
      if (++i == programName.size()) break;
    }
    bytes.push_back(programName[i]);
  }
  return bytes;
}

}  // namespace quarvo
