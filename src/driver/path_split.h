#pragma once
// Splits the path token into directoryPart and fileNamePart, testing each
// directory on the way.

#include <string>

#include "driver/session.h"

namespace quarvo {

// Sets the current file's directoryPart and fileNamePart. Returns false (with
// outcome 76) when a directory of the path does not exist. FsErrors of
// bad names and missing parents are thrown.
bool splitPath(Session& session, const std::string& path);

}  // namespace quarvo
