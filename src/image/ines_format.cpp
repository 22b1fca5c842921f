// The old header format: bytes 4-7 hold every field, bytes 8-15 are reserved.

#include <algorithm>

#include "image/header_format.h"

namespace quarvo {
namespace {

constexpr HeaderField kFields[] = {
    {FieldId::kPrgPages, &InesHeader::prgPages, 1, 64, 2},
    {FieldId::kChrPages, &InesHeader::chrPages, 0, 128, 3},
    {FieldId::kTrainer, &InesHeader::trainer, 0, 1, 0},
    {FieldId::kBattery, &InesHeader::battery, 0, 1, 0},
    {FieldId::kMirroring, &InesHeader::mirroring, 0, 1, 0},
    {FieldId::kFourScreen, &InesHeader::fourScreen, 0, 1, 0},
    {FieldId::kHardware, &InesHeader::vsUnisystem, 0, 1, 0},
    {FieldId::kMapper, &InesHeader::mapper, 0, 255, 3},
};

// The junk bits are bits 1-3 of byte 7 (and, in a header some tool wrote
// its name into, bit 0 too), then all of bytes 8-15.
constexpr std::uint8_t kByte7MapperBits = 0xF0;
constexpr int kFirstReservedByte = 8;

class InesFormat final : public HeaderFormat {
 public:
  std::string_view name() const override { return "iNES"; }

  InesHeader decode(const HeaderBytes& bytes) const override {
    InesHeader h;
    h.prgPages = bytes[4];
    h.chrPages = bytes[5];
    const std::uint8_t b6 = bytes[6];
    decodeByte6Flags(b6, h);
    const std::uint8_t b7 = bytes[7];
    h.mapper = (b6 >> 4) | (b7 & 0xF0);
    h.vsUnisystem = b7 & 1;
    h.reservedBytes[0] = b7 & 0x0E;
    std::copy(bytes.begin() + kFirstReservedByte, bytes.end(), h.reservedBytes.begin() + 1);
    h.bytes = bytes;
    h.format = this;
    return h;
  }

  HeaderBytes encode(const InesHeader& h) const override {
    HeaderBytes bytes = h.bytes;
    encodeSharedBytes(h, bytes);
    bytes[7] = encodeByte7(bytes[7], h.mapper, h.vsUnisystem);
    return bytes;
  }

  std::pair<int, int> storedBytes() const override { return {4, 4}; }

  ImageLayout layout(const InesHeader& h) const override {
    return ImageLayout{.trainer = h.trainer != 0,
                       .prgBytes = std::uint64_t{kPrgPageSize} * static_cast<std::uint64_t>(h.prgPages),
                       .chrBytes = std::uint64_t{kChrPageSize} * static_cast<std::uint64_t>(h.chrPages)};
  }

  InesHeader withPages(const InesHeader& header, bool trainer, int prgPages, int chrPages) const override {
    InesHeader h = header;
    h.trainer = trainer ? 1 : 0;
    h.prgPages = prgPages;
    h.chrPages = chrPages;
    return h;
  }

  InesHeader withSizes(const InesHeader& header, bool trainer, std::uint64_t prgBytes,
                       std::uint64_t chrBytes) const override {
    return withPages(header, trainer, static_cast<int>(prgBytes / kPrgPageSize),
                     static_cast<int>(chrBytes / kChrPageSize));
  }

  bool hasJunk(const InesHeader& h) const override { return !h.isClean(); }

  HeaderBytes withoutJunk(const HeaderBytes& bytes) const override {
    HeaderBytes clean = bytes;
    clean[7] &= kByte7MapperBits;
    std::fill(clean.begin() + kFirstReservedByte, clean.end(), 0);
    return clean;
  }

  // Junk that reached byte 7 may have spoilt the mapper's high nibble.
  bool mapperDoubtful(const InesHeader& h) const override { return h.mapper > 15; }

  HeaderBytes withoutDoubtfulMapper(const HeaderBytes& bytes) const override {
    HeaderBytes low = bytes;
    low[7] &= 0x0F;
    return low;
  }

  int largestPageCount() const override { return 255; }

  std::span<const HeaderField> fields() const override { return kFields; }
};

}  // namespace

const HeaderFormat& inesFormat() {
  static const InesFormat format;
  return format;
}

}  // namespace quarvo
