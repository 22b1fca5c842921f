#include "image/ines_header.h"

#include <algorithm>

namespace quarvo {

bool InesHeader::isClean() const {
  return std::all_of(reservedBytes.begin(), reservedBytes.end(), [](std::uint8_t b) { return b == 0; });
}

InesHeader decodeHeader(const std::array<std::uint8_t, kHeaderSize>& bytes) {
  InesHeader h;
  h.prgPages = bytes[4];
  h.chrPages = bytes[5];
  const std::uint8_t b6 = bytes[6];
  h.mirroring = b6 & 1;
  h.battery = (b6 >> 1) & 1;
  h.trainer = (b6 >> 2) & 1;
  h.fourScreen = (b6 >> 3) & 1;
  const std::uint8_t b7 = bytes[7];
  h.mapper = (b6 >> 4) | (b7 & 0xF0);
  h.vsUnisystem = b7 & 1;
  h.reservedBytes[0] = b7 & 0x0E;
  std::copy(bytes.begin() + 8, bytes.end(), h.reservedBytes.begin() + 1);
  return h;
}

std::uint8_t encodeByte6(int mirroring, int battery, int trainer, int fourScreen, int mapper) {
  return static_cast<std::uint8_t>((mirroring & 1) | (battery & 1) << 1 | (trainer & 1) << 2 |
                                   (fourScreen & 1) << 3 | (mapper & 0x0F) << 4);
}

std::uint8_t encodeByte7(std::uint8_t previousByte7, int mapper, int vsUnisystem) {
  return static_cast<std::uint8_t>((previousByte7 & 0x0E) | (mapper & 0xF0) | (vsUnisystem & 1));
}

std::int64_t prgBase(int trainer) { return kHeaderSize + std::int64_t{kTrainerSize} * trainer; }

std::int64_t chrBase(int trainer, int prgPages) {
  return prgBase(trainer) + std::int64_t{kPrgPageSize} * prgPages;
}

std::int64_t expectedSize(int trainer, int prgPages, int chrPages) {
  return chrBase(trainer, prgPages) + std::int64_t{kChrPageSize} * chrPages;
}

}  // namespace quarvo
