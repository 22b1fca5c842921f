#pragma once
// Splits the path token into directoryPart and fileNamePart, testing each
// directory on the way.

#include <string>

#include "driver/command_line.h"
#include "driver/session.h"

namespace quarvo {

// Sets the current file's directoryPart and fileNamePart from the
// upper-cased path, and `typedName` to the file name part as typed. A
// directory of the path is spelt as typed where that names a directory of
// its own (see typedSpelling), else upper-cased as always. Returns false
// (with outcome 76) when a directory of the path does not exist. FsErrors of
// bad names and missing parents are thrown.
bool splitPath(Session& session, const Token& path, std::string& typedName);

// `typed` when it names an entry of its own in `folder`: one that the
// upper-cased `upper` does not find (a case variant beside it, such as
// same.nes beside SAME.NES); "" otherwise, when the upper-cased name finds
// the same file, or none. The name as typed is then looked up first, and
// the program's own rules (the name in upper case, then any case) after it.
std::string typedSpelling(FileSystem& fs, const std::string& folder, const std::string& upper, const std::string& typed);

}  // namespace quarvo
