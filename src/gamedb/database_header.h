#pragma once
// The NES 2.0 header a record's facts make, byte for byte as the format
// defines each field: the PRG and CHR sizes as page counts, or in exponent
// form when they are not whole pages; RAM sizes as shift counts (64 << n
// bytes); the mapper, submapper, battery and trainer; the console type in
// byte 7 (an extended one in byte 13), the timing in byte 12, the Vs.
// System's PPU and hardware in byte 13, the misc ROM count in byte 14 and
// the expansion device in byte 15.
//
// Byte 6 bits 0 and 3 carry the mirroring. On most boards bit 0 is vertical
// and bit 3 the alternative nametables (four-screen or one-screen). Two
// boards give them meanings of their own:
//   mapper 30 (UNROM 512):  00 horizontal, 01 vertical, 10 one-screen
//                           (mapper-controlled), 11 four-screen
//   mapper 218 (Magic Floor): 00 horizontal, 01 vertical, 10 one-screen
//                           (CIRAM A10 to PPU A12), 11 one-screen (to A13),
//                           which a database writes as four-screen
// (bits 3 and 0, in that order).

#include <optional>

#include "gamedb/game_database.h"

namespace quarvo {

// The header the facts make: every fact the record does not state is zero.
// Nothing when the record has no mapper, or a size the header cannot hold
// (a ROM size in neither form, a RAM size that is not 64 << n).
std::optional<DatabaseHeader> nes2HeaderOf(const GameRecord& record);

}  // namespace quarvo
