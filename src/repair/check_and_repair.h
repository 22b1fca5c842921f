#pragma once
// The default command: show the header, clear junk from its reserved bytes,
// offer to cut a footer off, offer the header editor.

#include "driver/session.h"

namespace quarvo {

// Requires the image open and its header decoded.
void checkAndRepair(Session& session);

}  // namespace quarvo
