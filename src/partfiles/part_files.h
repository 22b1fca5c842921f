#pragma once
// Part files: raw copies of the stretches of an image, named
// directoryPart + partBase + "HDR" / "TRN" / "PRG" / "CHR" / "FTR".

#include <string>
#include <string_view>

#include "driver/session.h"

namespace quarvo {

// The file name up to and including its first "."; "" when it has none.
std::string partBase(std::string_view fileName);

// Writes the selected part files of the open image (header decoded).
void splitImage(Session& session);

// Builds directoryPart + fileNamePart from its part files.
void joinImage(Session& session);

// Writes a .HDR or .TRN part file into the existing image.
void applyPartFiles(Session& session);

}  // namespace quarvo
