#pragma once
// The info command: what an image is, without changing or asking anything.

#include "ui/command_context.h"

namespace quarvo {

// Requires the file's image open and its header decoded. Shows the header as
// the check shows it, the checksums of PRG+CHR and of everything after the
// header, a line for each finding of the dump's health (blank banks, an
// overdump, CHR in PRG), and what the game database knows of the image with
// each field in which the header differs. Returns kOk; a read failure throws FsError.
Outcome showRomInfo(const CommandContext& context);

}  // namespace quarvo
