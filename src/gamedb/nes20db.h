#pragma once
// The reader of the NES 2.0 header database ("nes20db"), one XML file:
//
//   <nes20db date="2020-09-27">
//     <game>
//       <!-- Licensed Japan\10-Yard Fight (rev0).nes -->
//       <prgrom size="16384" crc32="..." sha1="..." sum16="..."/>
//       <chrrom size="8192" crc32="..." sha1="..." sum16="..."/>
//       <rom size="24576" crc32="..." sha1="..."/>
//       <pcb mapper="0" submapper="0" mirroring="H" battery="0"/>
//       <console type="0" region="0"/>
//       <expansion type="1"/>
//     </game>
//   </nes20db>
//
// One <game> per image. Its comment is its category and file name (the
// folder "Licensed Japan" and the game "10-Yard Fight (rev0)"). Its
// children, each present only when the image has that part: <prgrom>,
// <chrrom>, <trainer>, <miscrom number=...>, <rom> (everything after the
// header: trainer, PRG, CHR and misc ROMs), <prgram>, <prgnvram>,
// <chrram>, <chrnvram> (sizes in bytes), <pcb> (mapper, submapper,
// mirroring H, V, 4 or 1, battery), <console> (type 0-2 the console, 3 and
// up the extended console type; region 0-3 the timing), <vs> (hardware,
// ppu) and <expansion> (type, the default expansion device). A record is
// found by the sums of its rom, and of its PRG and CHR.
//
// An XML error or a failing read makes the whole file unusable; a game
// with a value that cannot be read, or without a mapper or anything to be
// found by, is left out and counted.

#include <memory>

namespace quarvo {

class XmlContext;
class XmlEntryReader;

std::unique_ptr<XmlEntryReader> makeNes20dbReader(XmlContext& context);

}  // namespace quarvo
