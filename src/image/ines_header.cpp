/*
 * Packs and unpacks the header bits the formats share, masking the flags and mapper nibbles so
 * that an oversized value cannot spill into a neighbouring bit.
 */
#include "image/ines_header.h"

#include <algorithm>

#include "image/header_format.h"

namespace quarvo {

bool InesHeader::isClean() const {
  return std::all_of(reservedBytes.begin(), reservedBytes.end(), [](std::uint8_t b) { return b == 0; });
}

const HeaderFormat& InesHeader::formatOrDefault() const { return format ? *format : inesFormat(); }

void decodeByte6Flags(std::uint8_t byte6, InesHeader& h) {
  h.mirroring = byte6 & 1;
  h.battery = (byte6 >> 1) & 1;
  h.trainer = (byte6 >> 2) & 1;
  h.fourScreen = (byte6 >> 3) & 1;
}

void encodeSharedBytes(const InesHeader& h, HeaderBytes& bytes) {
  std::copy(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
  bytes[4] = static_cast<std::uint8_t>(h.prgPages);
  // The cast keeps the low eight bits: a count of 0x123 stores 0x23, and the rest is left to the
  // format.
  bytes[5] = static_cast<std::uint8_t>(h.chrPages);
  bytes[6] = encodeByte6(h.mirroring, h.battery, h.trainer, h.fourScreen, h.mapper);
}

std::uint8_t encodeByte6(int mirroring, int battery, int trainer, int fourScreen, int mapper) {
  return static_cast<std::uint8_t>((mirroring & 1) | (battery & 1) << 1 | (trainer & 1) << 2 |
                                   (fourScreen & 1) << 3 | (mapper & 0x0F) << 4);
}

std::uint8_t encodeByte7(std::uint8_t previousByte7, int mapper, int vsUnisystem) {
  // Mapper 66 is 0x42: 0x40 lands here, while encodeByte6() puts the 2 in its high nibble.
  return static_cast<std::uint8_t>((previousByte7 & 0x0E) | (mapper & 0xF0) | (vsUnisystem & 1));
}

}  // namespace quarvo
