#pragma once
// What the two forms of DAT file (Logiqx XML and clrmamepro text) say of a
// ROM, made into a record the same way for both.
//
// A DAT entry is found by one stretch of the image. A headerless entry (the
// DAT names a header skipper such as "No-Intro_NES.xml", or the ROM's name
// ends in ".unh") is summed over everything after the 16-byte header,
// trainer included; any other (".nes") over the whole file, header included.
// A header attribute ("4E 45 53 1A ...") gives the header the entry's image
// has; the entry is then also found by the CRC32 and size of the data after
// it, worked out from the whole file's CRC32 and the header, so that an
// image with another header still finds the header it should have. The status: "verified", "baddump"; "nodump" entries have no data
// and are passed over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gamedb/database_builder.h"

namespace quarvo {

struct DatRom {
  std::string name;
  std::optional<std::string> size;
  std::optional<std::string> crc;
  std::optional<std::string> sha1;
  std::optional<std::string> status;
  std::optional<std::string> header;
};

// The game the ROM belongs to, and what the DAT's own header said.
struct DatGame {
  std::string name;
  std::string category;
  bool headerless = false;  // the DAT names a header skipper
};

// Adds the ROM, which begins on `line`, as one entry (or one left out with
// the reason).
void addDatRom(DatabaseBuilder& builder, std::uint64_t line, const DatGame& game, const DatRom& rom);

}  // namespace quarvo
