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

std::string typedSpelling(FileSystem& fs, const std::string& folder, const std::string& upper, const std::string& typed) {
  if (typed == upper || hasWildcard(folder) || hasWildcard(upper)) return "";
  try {
    if (fs.stat(folder + typed).kind == FileInfo::Kind::kMissing) return "";
    const std::string typedFinds = fs.onDiskName(folder + typed);
    return typedFinds == folder + typed && fs.onDiskName(folder + upper) != typedFinds ? typed : "";
  } catch (const FsError&) {
    return "";  // the look-up by the upper-cased name meets the trouble and reports it
  }
}

bool splitPath(Session& session, const Token& path, std::string& typedName) {
  std::string& directory = session.file.directoryPart;
  std::string& rest = session.file.fileNamePart;
  std::string& typedRest = typedName;
  directory.clear();
  rest = path.upper;
  typedRest = path.typed;
  const bool hasBackslash = rest.find('\\') != std::string::npos;
  const std::size_t colon = rest.find(':');
  if (!hasBackslash && colon == 1) {
    directory = rest.substr(0, 2);
    rest.erase(0, 2);
    typedRest.erase(0, 2);
  } else if (hasBackslash || colon != std::string::npos) {
    do {
      const std::size_t slash = rest.find('\\');
      const std::size_t taken = slash == std::string::npos ? 0 : slash + 1;
      // A directory is spelt as typed where that names a directory of its
      // own beside the upper-cased name (a case variant of it).
      const std::string upperPiece = rest.substr(0, taken);
      const std::string typedPiece = typedRest.substr(0, taken);
      const bool component = taken > 1 && upperPiece[taken - 2] != ':' && upperPiece != ".\\" && upperPiece != "..\\";
      const std::string spelt =
          component ? typedSpelling(session.fs, directory, upperPiece.substr(0, taken - 1), typedPiece.substr(0, taken - 1))
                    : "";
      directory += spelt.empty() ? upperPiece : spelt + "\\";
      if (const std::size_t pair = directory.find("\\\\"); pair != std::string::npos) {
        directory.erase(pair, 1);
      }
      if (isTestable(directory) && !directoryPresent(session, directory)) {
        session.outcome = result::kPathNotFound;
        return false;
      }
      rest.erase(0, taken);
      typedRest.erase(0, taken);
    } while (rest.find('\\') != std::string::npos);
  }
  if (rest == ".") {
    rest.clear();
    typedRest.clear();
  }
  return true;
}

}  // namespace quarvo
