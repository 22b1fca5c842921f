#pragma once
// Byte surgery on images for the check-and-repair and rebuild tests: images
// built by makeImage (with the pieces of support/byte_pieces.h), so that
// expectations never come from the code under test.

#include <sys/stat.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

// Trailing bytes that no page pattern produces.
inline Bytes footer(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(0xF5 - i * 3);
  return bytes;
}

// The 16 header bytes of `image` with some bytes replaced.
inline Bytes headerWith(const Bytes& image, std::initializer_list<std::pair<int, int>> changes) {
  Bytes header = slice(image, 0, 16);
  for (const auto& [offset, value] : changes) header[offset] = static_cast<std::uint8_t>(value);
  return header;
}

inline std::uint32_t permissionsOf(const TempDir& dir, const std::string& name) {
  struct stat st {};
  if (::stat((dir / name).c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace quarvo::testing
