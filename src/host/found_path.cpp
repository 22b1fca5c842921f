#include "host/found_path.h"

#include <algorithm>

#include "base/program_name.h"

namespace quarvo {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The last name of `path` as it is on disk, or `given` when it cannot be found.
std::string onDisk(FileSystem& fs, const std::string& spelt, std::string_view given) {
  try {
    const std::string found = fs.onDiskName(spelt + std::string(given));
    if (found.size() > spelt.size()) return found.substr(spelt.size());
  } catch (const FsError&) {
    // Not there, or a name no file can have: as given.
  }
  return std::string(given);
}

}  // namespace

std::string foundPath(FileSystem& fs, std::string_view directoryPart, std::string_view name,
                      std::string_view listedName) {
  std::string spelt;  // the folder so far, in the program's form, spelt as on disk
  std::string shown;  // the same for a script
  std::size_t at = 0;
  if (directoryPart.size() >= 2 && directoryPart[1] == ':') {
    spelt = shown = std::string(directoryPart.substr(0, 2));
    at = 2;
  }
  if (at < directoryPart.size() && isSeparator(directoryPart[at])) {
    spelt += '\\';
    shown += '/';
    ++at;
  }
  while (at < directoryPart.size()) {
    std::size_t end = at;
    while (end < directoryPart.size() && !isSeparator(directoryPart[end])) {
      if (directoryPart[end] == kLiteralMark) ++end;  // a byte of the name, a separator too
      ++end;
    }
    end = std::min(end, directoryPart.size());
    if (end > at) {
      const std::string component = onDisk(fs, spelt, directoryPart.substr(at, end - at));
      spelt += component + '\\';
      shown += hostBytesOf(component) + '/';
    }
    at = end + 1;
  }
  shown += hostBytesOf(listedName.empty() ? onDisk(fs, spelt, name) : std::string(listedName));
  return shown;
}

}  // namespace quarvo
