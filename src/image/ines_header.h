#pragma once
// The header of an image: 16 bytes at its start, decoded into fields. In the
// old format:
//   0-3  "NES" 0x1A          4  PRG pages (16 KiB)     5  CHR pages (8 KiB)
//   6    bit 0 mirroring, 1 battery, 2 trainer, 3 four-screen, 4-7 mapper low nibble
//   7    bit 0 VS Unisystem, bits 1-3 reserved, 4-7 mapper high nibble
//   8-15 reserved
// Only the header formats (header_format.h) know these positions.

#include <array>
#include <cstdint>
#include <string_view>

#include "image/image_layout.h"

namespace quarvo {

inline constexpr std::string_view kInesSignature{"NES\x1A", 4};

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

class HeaderFormat;

struct InesHeader {
  int prgPages = 0;     // 0-255
  int chrPages = 0;     // 0-255
  int mirroring = 0;    // 1 vertical, 0 horizontal
  int battery = 0;
  int trainer = 0;
  int fourScreen = 0;
  int vsUnisystem = 0;
  int mapper = 0;       // 0-255
  // Byte 7 AND 0x0E, then bytes 8-15: all zero in a clean header.
  std::array<std::uint8_t, 9> reservedBytes{};

  // The bytes the fields were decoded from: encoding keeps every bit that
  // has no field. And the format that decoded them (the old one by default).
  HeaderBytes bytes{};
  const HeaderFormat* format = nullptr;

  bool isClean() const;
  // The format, the old one when none decoded these fields.
  const HeaderFormat& formatOrDefault() const;
};

// Decodes bytes 4-15 of a 16-byte header in the old format; every value is accepted.
InesHeader decodeHeader(const HeaderBytes& bytes);

// Byte 6 rebuilt from the fields: nothing of the old byte survives.
std::uint8_t encodeByte6(int mirroring, int battery, int trainer, int fourScreen, int mapper);
// Byte 7: bits 1-3 carried over from the byte the file holds now.
std::uint8_t encodeByte7(std::uint8_t previousByte7, int mapper, int vsUnisystem);

// Layout positions of the old format; 64-bit so that lengths of huge files compare sanely.
std::int64_t prgBase(int trainer);
std::int64_t chrBase(int trainer, int prgPages);
std::int64_t expectedSize(int trainer, int prgPages, int chrPages);

}  // namespace quarvo
