#pragma once
// The reader of NstDatabase.xml, the cartridge database of the Nestopia
// emulator (Debian ships it as /usr/share/nestopia/NstDatabase.xml):
//
//   <database version="1.0">
//     <game>
//       <cartridge system="NES-NTSC" dump="ok" crc="0123ABCD" sha1="...">
//         <board type="NES-TLROM" mapper="4">
//           <prg size="256k"/> <chr size="128k"/>
//           <wram size="8k" battery="1"/> <chip type="MMC3C"/> <pad h="1" v="0"/>
//         </board>
//       </cartridge>
//     </game>
//     <game> <arcade system="VS-Unisystem" ...> (the same inside) </arcade> </game>
//   </database>
//
// Each <cartridge> and each <arcade>, wherever it stands below <database>
// (but not inside another one), is one entry; its crc and sha1 are over
// PRG + CHR. The sizes of all its <prg>
// elements add up, and so do those of its <chr> elements; a size is "256k"
// (KiB) or a plain count of bytes. <pad h="1"> is vertical mirroring and
// <pad v="1"> horizontal; without a pad (or with both or neither set) the
// mapper decides. battery="1" on <wram>, <vram> or <chip> is battery RAM.
// The board's type and mapper come from the first <board> that gives them.
// Values compare without regard to case ("OK", "1b2c..."). Other elements
// (<peripherals>, <pin>, ...) and comments are passed over.
//
// The file is streamed to the XML parser in 64 KiB blocks. An XML error, a
// root element other than <database>, or a failing read makes the whole file
// unusable; an entry with a value that cannot be read (crc, sha1, a size, the
// mapper) is only left out and counted.

#include <cstddef>
#include <string>
#include <string_view>

#include "gamedb/game_database.h"

namespace quarvo {

// Reads the file at a plain host path.
DatabaseLoad loadNstDatabase(const std::string& path);

// Reads a database held in memory; `name` stands for the file in messages.
DatabaseLoad parseNstDatabase(std::string_view text, const std::string& name);

}  // namespace quarvo
