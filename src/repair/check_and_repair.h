#pragma once
// The default command: show the header, clear junk from its reserved bytes,
// offer to cut a footer off, offer the header editor.

#include "driver/session.h"

namespace quarvo {

// Requires the image open as session.image and session.header decoded from
// it. Shows the header; when the reserved bytes hold junk, shows them and
// offers removeJunk; when the file is longer than its header says, offers to
// rebuild it without the footer; then, unless subcommand E is given, offers
// the header editor. Every repair is written before the next test runs, and a
// "n" never skips a later test. Sets no ResultCode itself; a file-system
// failure propagates as FsError (repairs already written stay written).
void checkAndRepair(Session& session);

// Clears the junk in place: byte 7 keeps only its mapper nibble (VS Unisystem
// and bits 1-3 cleared), bytes 8-15 become 0. Then, for a mapper above 15,
// offers to clear the mapper's high nibble too (junk may have spoilt it), and
// decodes the header again. Requires what checkAndRepair requires.
void removeJunk(Session& session);

}  // namespace quarvo
