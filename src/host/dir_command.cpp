#include "host/builtin_interpreter.h"

namespace quarvo {

// Placeholder: the listings land with the wildcard walk.
void listDirectories(FileSystem&, const DirectoryListingCommand&) {
  throw FsError(FsErrorClass::kOther, "DIR /S is not available yet");
}

void listFiles(FileSystem&, const FileListingCommand&) {
  throw FsError(FsErrorClass::kOther, "DIR is not available yet");
}

}  // namespace quarvo
