#pragma once
// The iNES header: 16 bytes at the start of an image.
//   0-3  "NES" 0x1A          4  PRG pages (16 KiB)     5  CHR pages (8 KiB)
//   6    bit 0 mirroring, 1 battery, 2 trainer, 3 four-screen, 4-7 mapper low nibble
//   7    bit 0 VS Unisystem, bits 1-3 reserved, 4-7 mapper high nibble
//   8-15 reserved

#include <array>
#include <cstdint>
#include <string_view>

namespace quarvo {

inline constexpr std::string_view kInesSignature{"NES\x1A", 4};
inline constexpr int kHeaderSize = 16;
inline constexpr int kTrainerSize = 512;
inline constexpr int kPrgPageSize = 16384;
inline constexpr int kChrPageSize = 8192;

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

  bool isClean() const;
};

// Decodes bytes 4-15 of a 16-byte header; every value is accepted.
InesHeader decodeHeader(const std::array<std::uint8_t, kHeaderSize>& bytes);

// Byte 6 rebuilt from the fields: nothing of the old byte survives.
std::uint8_t encodeByte6(int mirroring, int battery, int trainer, int fourScreen, int mapper);
// Byte 7: bits 1-3 carried over from the byte the file holds now.
std::uint8_t encodeByte7(std::uint8_t previousByte7, int mapper, int vsUnisystem);

// Layout positions; 64-bit so that lengths of huge files compare sanely.
std::int64_t prgBase(int trainer);
std::int64_t chrBase(int trainer, int prgPages);
std::int64_t expectedSize(int trainer, int prgPages, int chrPages);
inline std::int64_t expectedSize(const InesHeader& h) { return expectedSize(h.trainer, h.prgPages, h.chrPages); }

}  // namespace quarvo
