#pragma once
// Rebuilds the current image with another layout: a trainer added or dropped,
// the PRG or CHR area cut or extended by whole pages, the footer dropped.

#include "driver/session.h"

namespace quarvo {

// Requires the image open as session.image and session.header decoded from it.
// Writes the rebuilt image to "~QUARVO.$$$" in the image's directory (a
// leftover one is replaced), makes it durable, then puts it in the image's
// place under the image's exact name on disk and with its permission bits;
// the old file stays under the backup name (the name with its last three
// characters "BAK", an existing backup replaced) unless subcommand B is given.
// Afterwards the rebuilt image is open as session.image; session.header still
// describes the old layout. Returns at once, touching nothing, when the
// layout would not change.
// Refuses, printing one line and throwing StopFile(254) before anything is
// written, an image that would be its own backup (GAME.BAK without B) or that
// bears one of the rewrite's working names. A read-only image throws the
// access error. Any FsError on the way leaves the old file complete under the
// image's name or, where there are no hard links, under the backup name, and
// no working file behind.
void rewriteImage(Session& session, int newTrainer, int newPrgPages, int newChrPages, bool dropFooter);

}  // namespace quarvo
