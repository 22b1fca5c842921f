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
// What the entry says of the header beyond that: the console (1 for a VS
// system, 2 for PlayChoice-10, else 0), the timing its system stands for
// (PAL for "NES-PAL...", Dendy for "Dendy", else NTSC), and RAM: <wram>
// sizes add up to PRG-RAM (PRG-NVRAM with a battery), <vram> sizes to
// CHR-RAM (CHR-NVRAM with a battery).
//
// An XML error, a root element other than <database>, or a failing read
// makes the whole file unusable; an entry with a value that cannot be read
// (crc, sha1, a size, the mapper) is only left out and counted.

#include <memory>
#include <string>
#include <string_view>

#include "gamedb/game_database.h"

namespace quarvo {

class XmlContext;
class XmlEntryReader;

// The reader the XML parser hands a file with the root element <database>.
std::unique_ptr<XmlEntryReader> makeNstReader(XmlContext& context);

// Reads the file at a plain host path, which must be an NstDatabase.
DatabaseLoad loadNstDatabase(const std::string& path);

// Reads a database held in memory; `name` stands for the file in messages.
DatabaseLoad parseNstDatabase(std::string_view text, const std::string& name);

}  // namespace quarvo
