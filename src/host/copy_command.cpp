#include <vector>

#include "host/builtin_interpreter.h"
#include "host/replacement_file.h"

namespace quarvo {
namespace {

// Appends the whole of `source` to `out` from `position` on; returns the new end.
std::uint64_t appendFile(FileSystem& fs, const std::string& source, File& out, std::uint64_t position) {
  auto in = fs.openForReading(source);
  position += copyBetweenFiles(*in, 0, out, position, in->length());
  in->close();
  return position;
}

}  // namespace

// The destination gets the sources' bytes one after another, nothing added.
// It is replaced only by a complete copy: until then it stays as it was.
void copyBinary(FileSystem& fs, const BinaryCopyCommand& command) {
  if (command.sources.empty() || command.destination.empty()) {
    throw FsError(FsErrorClass::kOther, "COPY needs a source and a destination");
  }
  ReplacementFile replacement(fs, command.destination);
  std::uint64_t total = 0;
  for (const std::string& source : command.sources) total += fs.stat(source).size;
  replacement.file().reserve(total);
  std::uint64_t position = 0;
  for (const std::string& source : command.sources) {
    position = appendFile(fs, source, replacement.file(), position);
  }
  replacement.commit();
}

}  // namespace quarvo
