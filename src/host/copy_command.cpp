#include "host/builtin_interpreter.h"

namespace quarvo {

// Placeholder: the binary copy lands with the join.
void copyBinary(FileSystem&, const BinaryCopyCommand&) {
  throw FsError(FsErrorClass::kOther, "COPY is not available yet");
}

}  // namespace quarvo
