#pragma once
// A file's bytes as text through a FileSystem, for the file-system tests.

#include <cstddef>
#include <string>

#include "host/file_system.h"

namespace quarvo::testing {

// Every byte of an open file.
inline std::string contentOf(File& file) {
  std::string text(static_cast<std::size_t>(file.length()), '\0');
  text.resize(file.readAt(0, text.data(), text.size()));
  return text;
}

// Every byte of the named file, opened for reading.
inline std::string readThrough(FileSystem& fs, const std::string& name) {
  auto file = fs.openForReading(name);
  return contentOf(*file);
}

// A new file of that name holding the text (it must not exist).
inline void writeThrough(FileSystem& fs, const std::string& name, const std::string& text) {
  auto file = fs.createExclusive(name);
  file->writeAt(0, text.data(), text.size());
  file->close();
}

}  // namespace quarvo::testing
