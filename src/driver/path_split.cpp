#include "driver/path_split.h"

#include "base/text.h"

namespace quarvo {
namespace {

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The root, drives, "." directories and everything from the first wildcard on
// are never tested.
bool isTestable(const std::string& directory) {
  return !(endsWith(directory, ":") || endsWith(directory, ":\\") || endsWith(directory, ".\\") ||
           hasWildcard(directory) || directory.size() <= 1);
}

// A directory counts as present when it exists as a directory (opening it
// as a file is refused with the access error) or as a non-empty file.
bool directoryPresent(Session& session, const std::string& directory) {
  try {
    return existsRemovingEmpty(session.fs, directory.substr(0, directory.size() - 1));
  } catch (const FsError& error) {
    if (error.errorClass() == FsErrorClass::kAccess) return true;
    throw;
  }
}

}  // namespace

bool splitPath(Session& session, const std::string& path) {
  std::string& directory = session.file.directoryPart;
  std::string& rest = session.file.fileNamePart;
  directory.clear();
  rest = path;
  const bool hasBackslash = path.find('\\') != std::string::npos;
  const std::size_t colon = path.find(':');
  if (!hasBackslash && colon == 1) {
    directory = path.substr(0, 2);
    rest = path.substr(2);
  } else if (hasBackslash || colon != std::string::npos) {
    do {
      const std::size_t slash = rest.find('\\');
      const std::size_t taken = slash == std::string::npos ? 0 : slash + 1;
      directory += rest.substr(0, taken);
      if (const std::size_t pair = directory.find("\\\\"); pair != std::string::npos) {
        directory.erase(pair, 1);
      }
      if (isTestable(directory) && !directoryPresent(session, directory)) {
        session.outcome = result::kPathNotFound;
        return false;
      }
      rest.erase(0, taken);
    } while (rest.find('\\') != std::string::npos);
  }
  if (rest == ".") rest.clear();
  return true;
}

}  // namespace quarvo
