#pragma once
// The full-screen header editor.

#include "driver/session.h"

namespace quarvo {

// Requires the image open and its signature checked; decodes the header
// itself. Ends with the screen cleared; ResultCode 254 when the user quit
// without saving.
void editHeader(Session& session);

}  // namespace quarvo
