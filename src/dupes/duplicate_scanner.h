#pragma once
// Finds PRG and CHR areas whose halves repeat and offers to cut them down.

#include "driver/session.h"

namespace quarvo {

// Requires the image open and its header decoded.
void truncateDuplicates(Session& session);

}  // namespace quarvo
