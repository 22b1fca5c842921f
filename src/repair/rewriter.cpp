#include "repair/rewriter.h"

namespace quarvo {

// Placeholder until the rewriter lands.
void rewriteImage(Session&, int, int, int, bool) {
  throw FsError(FsErrorClass::kOther, "rewriting is not available yet");
}

}  // namespace quarvo
