#pragma once
// The full-screen header editor, and the question that leads to it.

#include "console/console.h"
#include "image/current_file.h"
#include "ui/command_context.h"

namespace quarvo {

// Requires the file's image open and its signature checked; decodes the
// header itself from the file (into file.header) and lets the user change
// it key by key. S stores the header and returns true; Esc, Q or the end of
// the input leave without writing and return false. Returns with the screen
// cleared (light grey on black) and the colours bright white on black, ready
// for the file's completion. A failing write (a read-only file) throws its
// FsError, after the screen was cleared.
bool editHeader(Console& console, CurrentFile& file);

// "Edit this header?" and, on "y", the editor. Returns kAborted when the
// editor was left without saving, else kOk.
Outcome offerHeaderEdit(const CommandContext& context);

}  // namespace quarvo
