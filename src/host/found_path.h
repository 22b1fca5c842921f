#pragma once
// A file's path as a script gets it: the folder as the program holds it,
// each name in it spelt as it is on disk, "/" between them, and the file's
// name as on disk, its bytes untouched (as `ls` writes names into a pipe):
// the marks of a program name's bytes (base/program_name.h) are dropped.

#include <string>
#include <string_view>

#include "host/file_system.h"

namespace quarvo {

// The path of the file `name` in the folder `directoryPart` ("", "C:", or a
// path ending in a backslash or "/"). A name in `listedName` is the one the
// walk found and is taken as it stands; else `name` is looked up. A name
// that cannot be found (a missing file, a folder that is gone) stays as given.
std::string foundPath(FileSystem& fs, std::string_view directoryPart, std::string_view name,
                      std::string_view listedName = {});

}  // namespace quarvo
