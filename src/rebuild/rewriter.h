#pragma once
// Rebuilds the current image with another layout: a trainer added or dropped,
// the PRG or CHR area cut or extended by whole pages, the footer dropped;
// or as a new header and a stretch of the old file.

#include <optional>
#include <string>

#include "host/file_system.h"
#include "image/current_file.h"

namespace quarvo {

struct RewriteOptions {
  bool withBackup = true;  // the old file stays under the backup name
  bool dropFooter = false;
};

// Why an image was not rewritten: the line to show.
struct RewriteRefusal {
  std::string message;
};

// Requires the file's image open and file.header decoded from it. Writes
// the image with the layout of `newHeader` (the same format, other page
// counts or trainer) to the image's working file (WorkingFile::kImage) in
// its directory (a leftover one is replaced): the header as newHeader encodes it, the trainer, PRG
// and CHR data of the old layout cut or padded with zeros, then whatever
// followed the old CHR data unless the footer is dropped. Makes it durable,
// then puts it in the image's place under the image's exact name on disk
// and with its permission bits; with a backup the old file stays under the
// backup name (the name with its last three characters "BAK", an existing
// backup replaced). Afterwards the rebuilt image is open as file.image;
// file.header still describes the old layout. Returns at once, touching
// nothing, when the layout would not change.
// Refuses, before anything is written, an image that would be its own backup
// (GAME.BAK with a backup) or that bears one of the rewrite's working names.
// A read-only image throws the access error. Any FsError on the way leaves
// the old file complete under the image's name or, where there are no hard
// links, under the backup name, and no working file behind. The working
// files (the rebuilt image, the backup's second name) are in the interrupt
// table for as long as they may exist under their working names.
std::optional<RewriteRefusal> rewriteImage(FileSystem& fs, CurrentFile& file, const InesHeader& newHeader,
                                           RewriteOptions options);

// Rebuilds the image as `header` followed by `count` bytes of the old file
// from `from` on (zeros where it ends sooner): a footer or an overdump cut
// off (from 16), a header put before a headerless dump (from 0). Names,
// working file, backup, refusals and failures as rewriteImage; the rebuilt
// image is open as file.image afterwards, file.header untouched.
std::optional<RewriteRefusal> rebuildWithHeader(FileSystem& fs, CurrentFile& file, const HeaderBytes& header,
                                                std::uint64_t from, std::uint64_t count, bool withBackup);

// The backup's name for an image's name: its last three characters "BAK".
std::string backupNameOf(const std::string& name);

// Why an image of this name could not be rebuilt (its own backup, a working
// name), before anything is read or written; nothing when it can.
std::optional<RewriteRefusal> rewriteRefusal(const std::string& name, bool withBackup);

}  // namespace quarvo
