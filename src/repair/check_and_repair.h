#pragma once
// The default command: show the header, clear junk from its reserved bytes,
// offer to cut a footer off, offer the header editor.

#include <optional>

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

// With databases that give whole headers (nes20db, a DAT): when they know
// the image and its header differs from the one they give, shows each
// difference (the format's too: "Format: iNES -> NES 2.0") and asks to fix
// the header from the database, which writes their header's 16 bytes in
// place; this comes before the footer test, which then goes by the new
// header's sizes. With NstDatabase alone, its facts as they always were.

// Requires the file's image open and without the header's signature. When
// databases that give whole headers are read and one of the run's
// databases knows the file's data (a headerless dump), shows what it is
// and the header the database gives and asks to add it; on "y" rebuilds the
// image as that header and the file's bytes (through the rewriter, with its
// backup unless b). Returns the outcome then (kOk; kNoValidHeader on "n"),
// or nothing when no database knows the data.
std::optional<Outcome> offerHeaderForData(const CommandContext& context);

// Clears the junk in place (the old format: byte 7 keeps only its mapper
// nibble, bytes 8-15 become 0). Then, when the mapper number may be spoilt
// too (above 15), offers to clear its high nibble, and decodes the header
// again. Requires what checkAndRepair requires.
void removeJunk(const CommandContext& context);

}  // namespace quarvo
