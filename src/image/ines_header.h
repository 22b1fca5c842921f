#pragma once
// The header of an image: 16 bytes at its start, decoded into fields. In the
// old format:
//   0-3  "NES" 0x1A          4  PRG pages (16 KiB)     5  CHR pages (8 KiB)
//   6    bit 0 mirroring, 1 battery, 2 trainer, 3 four-screen, 4-7 mapper low nibble
//   7    bit 0 VS Unisystem, bits 1-3 reserved, 4-7 mapper high nibble
//   8-15 reserved
// A NES 2.0 header (nes2_format.cpp) puts real data in bits 0-3 of byte 7
// and in bytes 8-15. Only the header formats (header_format.h) know these
// positions.

#include <array>
#include <cstdint>
#include <string_view>

#include "image/image_layout.h"

namespace quarvo {

inline constexpr std::string_view kInesSignature{"NES\x1A", 4};

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

class HeaderFormat;

// The values of InesHeader::hardwareType.
namespace console_type {
inline constexpr int kNes = 0;
inline constexpr int kVsSystem = 1;
inline constexpr int kPlayChoice = 2;
// 3 + n: the extended console type n.
inline constexpr int kExtended = 3;
inline constexpr int kLargestExtended = kExtended + 15;
}  // namespace console_type

struct InesHeader {
  // 0-255; in NES 2.0 the 12-bit size field: a page count up to 0xEFF, the
  // exponent form from 0xF00 on (the format's layout gives the bytes).
  int prgPages = 0;
  int chrPages = 0;
  int mirroring = 0;    // 1 vertical, 0 horizontal
  int battery = 0;
  int trainer = 0;
  int fourScreen = 0;
  int mapper = 0;       // 0-255; 0-4095 in NES 2.0
  // Byte 7 AND 0x0E, then bytes 8-15: all zero in a clean header. A NES 2.0
  // header has no reserved space: all zero.
  std::array<std::uint8_t, 9> reservedBytes{};

  // The bytes the fields were decoded from: encoding keeps every bit that
  // has no field. And the format that decoded them (the old one by default).
  HeaderBytes bytes{};
  const HeaderFormat* format = nullptr;

  // The console: 0 NES/Famicom, 1 Vs. System, 2 PlayChoice-10, and 3 + n for
  // the extended console type n (0-15). The old format holds 0 and 1 (its
  // VS Unisystem flag).
  int hardwareType = 0;

  // The fields only NES 2.0 has (0 in the old format).
  int submapper = 0;        // 0-15
  // RAM sizes as shift counts: 0 for none, n for 64 << n bytes.
  int prgRamShift = 0;
  int prgNvramShift = 0;
  int chrRamShift = 0;
  int chrNvramShift = 0;
  int timing = 0;           // 0 NTSC, 1 PAL, 2 multi-region, 3 Dendy
  int vsPpu = 0;            // the Vs. System's PPU, 0-15
  int vsHardware = 0;       // the Vs. System's hardware, 0-15
  int miscRoms = 0;         // the number of miscellaneous ROMs after CHR, 0-3
  int expansionDevice = 0;  // the default expansion device, 0-63

  bool isClean() const;
  bool isVsSystem() const { return hardwareType == console_type::kVsSystem; }
  // The format, the old one when none decoded these fields.
  const HeaderFormat& formatOrDefault() const;
};

// The flags of byte 6 that both formats share (mirroring, battery, trainer,
// four-screen) into the fields.
void decodeByte6Flags(std::uint8_t byte6, InesHeader& header);
// What both formats write alike: the signature, the low bytes of the page
// counts (bytes 4 and 5) and byte 6, into `bytes`.
void encodeSharedBytes(const InesHeader& header, HeaderBytes& bytes);

// Byte 6 rebuilt from the fields: nothing of the old byte survives.
std::uint8_t encodeByte6(int mirroring, int battery, int trainer, int fourScreen, int mapper);
// Byte 7: bits 1-3 carried over from the byte the file holds now.
std::uint8_t encodeByte7(std::uint8_t previousByte7, int mapper, int vsUnisystem);

}  // namespace quarvo
