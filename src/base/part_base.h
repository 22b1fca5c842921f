#pragma once
// The names of the files made beside an image: its part files (.HDR, .TRN,
// .PRG, .CHR, .FTR) and its tile sheet (.PNG).

#include <string>
#include <string_view>

namespace quarvo {

// The file name up to and including its last ".", as the backup name takes
// it: "SUPER MARIO BROS. 3 (U).NES" -> "SUPER MARIO BROS. 3 (U).", so two
// games whose names share their start never share their parts. "" when the
// name has no dot.
std::string partBase(std::string_view fileName);

}  // namespace quarvo
