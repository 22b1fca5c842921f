#pragma once
// Part files: raw copies of the stretches of an image, named
// directoryPart + partBase + "HDR" / "TRN" / "PRG" / "CHR" / "FTR".

#include <string>
#include <string_view>

#include "base/part_base.h"
#include "host/command_interpreter.h"
#include "ui/command_context.h"

namespace quarvo {

// Writes the selected part files of the open image (header decoded).
Outcome splitImage(const CommandContext& context);

// Builds directoryPart + fileNamePart from its part files, copying them with
// the interpreter's COPY /B. Returns kImageCreated when the header was made
// up from the parts, kOk when a .HDR part gave it, else the failure.
Outcome joinImage(const CommandContext& context, CommandInterpreter& interpreter);

// Writes a .HDR or .TRN part file into the existing image.
Outcome applyPartFiles(const CommandContext& context);

}  // namespace quarvo
