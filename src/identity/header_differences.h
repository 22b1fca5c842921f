#pragma once
// How an image's header differs from the whole header the databases give
// it (image_identity.h), field by field, as the check and -i list them.

#include <vector>

#include "identity/rom_identity.h"
#include "image/header_format.h"

namespace quarvo {

// The header a database gives, decoded in the format its bytes are in: NES
// 2.0 when they carry the mark, else the old format.
InesHeader decodeGivenHeader(const HeaderBytes& bytes);

// "Format: iNES -> NES 2.0" first when the formats differ, then every field
// of the given header's format whose value the image's header shows
// otherwise ("Mirroring: Horizontal -> Vertical", "PRG ROM: 16kB -> 32kB",
// "Submapper: 0 -> 1"). A field the image's format does not have counts only
// when the given value is not zero ("PRG-NVRAM: - -> 8kB"). Every one is
// writable: the whole header is written.
std::vector<HeaderDifference> differencesFromGiven(const InesHeader& header, const InesHeader& given);

}  // namespace quarvo
