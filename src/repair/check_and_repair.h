#pragma once
// The default command: show the header, clear junk from its reserved bytes,
// offer to cut a footer off, offer the header editor.

#include "ui/command_context.h"

namespace quarvo {

// Requires the file's image open and its header decoded. Shows the header;
// when the header holds junk, shows it and offers removeJunk; when the file
// is longer than its header says, offers to rebuild it without the footer;
// then, unless the edit question is to be skipped, offers the header editor.
// Every repair is written before the next test runs, and a "n" never skips a
// later test. Returns the file's outcome; a file-system failure propagates
// as FsError (repairs already written stay written).
Outcome checkAndRepair(const CommandContext& context);

// Clears the junk in place (the old format: byte 7 keeps only its mapper
// nibble, bytes 8-15 become 0). Then, when the mapper number may be spoilt
// too (above 15), offers to clear its high nibble, and decodes the header
// again. Requires what checkAndRepair requires.
void removeJunk(const CommandContext& context);

}  // namespace quarvo
