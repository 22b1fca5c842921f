#pragma once
// The full-screen header editor.

#include "driver/session.h"

namespace quarvo {

// Requires the image open and its signature checked; decodes the header
// itself from the file (into session.header) and lets the user change it key
// by key. S stores header bytes 4-7 and leaves ResultCode as it was; Esc, Q
// or the end of the input leave without writing and set ResultCode 254.
// Returns with the screen cleared (light grey on black) and the colours
// bright white on black, ready for the file's completion. A failing write
// (a read-only file) throws its FsError, after the screen was cleared.
void editHeader(Session& session);

}  // namespace quarvo
