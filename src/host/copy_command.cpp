#include <vector>

#include "host/builtin_interpreter.h"
#include "host/replacement_file.h"

namespace quarvo {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// Appends the whole of `source` to `out` from `position` on; returns the new end.
std::uint64_t appendFile(FileSystem& fs, const std::string& source, File& out, std::uint64_t position,
                         std::vector<std::uint8_t>& buffer) {
  auto in = fs.openForReading(source);
  std::uint64_t offset = 0;
  while (true) {
    const std::size_t got = in->readAt(offset, buffer.data(), buffer.size());
    if (got == 0) break;
    out.writeAt(position, buffer.data(), got);
    offset += got;
    position += got;
  }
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
  std::vector<std::uint8_t> buffer(kBlockSize);
  std::uint64_t position = 0;
  for (const std::string& source : command.sources) {
    position = appendFile(fs, source, replacement.file(), position, buffer);
  }
  replacement.commit();
}

}  // namespace quarvo
