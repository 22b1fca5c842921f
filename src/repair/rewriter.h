#pragma once
// Rebuilds the current image with another layout: a trainer added or dropped,
// the PRG or CHR area cut or extended by whole pages, the footer dropped.

#include "driver/session.h"

namespace quarvo {

// Requires the image open as session.image and session.header decoded from it.
// Writes the rebuilt image to "~QUARVO.$$$" in the image's directory, makes it
// durable, then puts it in the image's place; the old file stays under the
// backup name (the name with its last three characters "BAK") unless
// subcommand B is given. Afterwards the rebuilt image is open as
// session.image; session.header still describes the old layout. Returns at
// once, touching nothing, when the layout would not change.
void rewriteImage(Session& session, int newTrainer, int newPrgPages, int newChrPages, bool dropFooter);

}  // namespace quarvo
