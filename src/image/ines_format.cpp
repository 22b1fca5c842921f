// The old header format: bytes 4-7 hold every field, bytes 8-15 are reserved.

#include <algorithm>

#include "image/field_rows.h"
#include "image/header_format.h"

namespace quarvo {
namespace {

constexpr std::string_view kHardwareNames[] = {"Normal NES", "VS Unisystem"};

// The ROM line blanks 30 columns and the VROM line 31; a count of 100 or
// more makes the ROM line one column longer (" 255 (4080kB)").
constexpr HeaderField kFields[] = {
    field_rows::prgPages(64, 2, 30),
    field_rows::chrPages(128, 3, 31),
    field_rows::kTrainer,
    field_rows::kBattery,
    field_rows::kMirroring,
    field_rows::kFourScreen,
    {.id = FieldId::kConsoleType, .value = &InesHeader::hardwareType, .minimum = 0, .maximum = console_type::kVsSystem,
     .entryDigits = 0, .shape = FieldShape::kLine, .label = field_rows::kConsoleTypeLabel, .width = 12,
     .text = [](const InesHeader& h) { return field_rows::nameOf(kHardwareNames, h.hardwareType, ""); }},
    field_rows::mapper(255, 3),
};

// The junk bits are bits 1-3 of byte 7 (and, in a header some tool wrote
// its name into, bit 0 too), then all of bytes 8-15.
constexpr std::uint8_t kByte7MapperBits = 0xF0;
constexpr int kFirstReservedByte = 8;

class InesFormat final : public HeaderFormat {
 public:
  std::string_view name() const override { return "iNES"; }

  // Any header: a dump with text over bytes 7-15 stays what it always was.
  bool recognises(const HeaderBytes&, std::uint64_t) const override { return true; }

  // The old check says nothing of a file shorter than its header: an old
  // dump is shown as it always was.
  bool reportsShortFile() const override { return false; }

  HeaderBytes blankHeader() const override { return HeaderBytes{'N', 'E', 'S', 0x1A}; }

  InesHeader decode(const HeaderBytes& bytes) const override {
    InesHeader h;
    h.prgPages = bytes[4];
    h.chrPages = bytes[5];
    const std::uint8_t b6 = bytes[6];
    decodeByte6Flags(b6, h);
    const std::uint8_t b7 = bytes[7];
    h.mapper = (b6 >> 4) | (b7 & 0xF0);
    h.hardwareType = (b7 & 1) != 0 ? console_type::kVsSystem : console_type::kNes;
    h.reservedBytes[0] = b7 & 0x0E;
    std::copy(bytes.begin() + kFirstReservedByte, bytes.end(), h.reservedBytes.begin() + 1);
    h.bytes = bytes;
    h.format = this;
    return h;
  }

  HeaderBytes encode(const InesHeader& h) const override {
    HeaderBytes bytes = h.bytes;
    encodeSharedBytes(h, bytes);
    bytes[7] = encodeByte7(bytes[7], h.mapper, h.isVsSystem() ? 1 : 0);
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
