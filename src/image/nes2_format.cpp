// The NES 2.0 header format. Bytes 4-7 as in the old format, except that
// bits 0-1 of byte 7 are the console type and bits 2-3 the mark (10); then
//   4, 5  the low bytes of the PRG (16 KiB) and CHR (8 KiB) sizes
//   8     mapper bits 8-11 (low nibble), submapper (high nibble)
//   9     the high nibbles of the sizes: PRG in the low one, CHR in the high one
//   10    PRG-RAM (low nibble) and PRG-NVRAM (high nibble) shift counts
//   11    CHR-RAM and CHR-NVRAM shift counts, the same way
//   12    bits 0-1 the CPU/PPU timing
//   13    Vs. System: the PPU (low nibble) and the hardware (high nibble);
//         extended console: the extended console type (low nibble)
//   14    bits 0-1 the number of miscellaneous ROMs after CHR
//   15    bits 0-5 the default expansion device
// A size whose high nibble is 0xF is in exponent form: its low byte EEEEEEMM
// gives 2^E * (2 * MM + 1) bytes. Every bit without a field (the mark, the
// high bits of bytes 12, 14 and 15, byte 13 outside a Vs. System) is kept.

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

#include "image/header_format.h"

namespace quarvo {
namespace {

// The largest page count a size field holds; above it lies the exponent form.
constexpr int kLargestCount = 0xEFF;
constexpr int kExponentForm = 0xF00;
// An exponent-form size too large for 64 bits is taken as the largest value:
// like every size from 2^63 on it is larger than any file, and the layout's
// sums do not wrap round.
constexpr std::uint64_t kBeyondAnyFile = std::numeric_limits<std::uint64_t>::max();

// A PlayChoice-10 image has its INST-ROM (8 KiB) and the PROM's data and
// CounterOut bytes (16 each) after CHR.
constexpr std::uint64_t kPlayChoiceBytes = 8192 + 16 + 16;

constexpr int kVsSystem = 1;
constexpr int kPlayChoice = 2;
constexpr int kExtendedConsole = 3;
constexpr int kLargestHardwareType = kExtendedConsole + 15;

constexpr HeaderField kFields[] = {
    {FieldId::kPrgPages, &InesHeader::prgPages, 1, kLargestCount, 4},
    {FieldId::kChrPages, &InesHeader::chrPages, 0, kLargestCount, 4},
    {FieldId::kTrainer, &InesHeader::trainer, 0, 1, 0},
    {FieldId::kBattery, &InesHeader::battery, 0, 1, 0},
    {FieldId::kMirroring, &InesHeader::mirroring, 0, 1, 0},
    {FieldId::kFourScreen, &InesHeader::fourScreen, 0, 1, 0},
    {FieldId::kConsoleType, &InesHeader::hardwareType, 0, kLargestHardwareType, 0},
    {FieldId::kMapper, &InesHeader::mapper, 0, 4095, 4},
    {FieldId::kSubmapper, &InesHeader::submapper, 0, 15, 2},
    {FieldId::kTiming, &InesHeader::timing, 0, 3, 0},
    {FieldId::kMiscRoms, &InesHeader::miscRoms, 0, 3, 1},
    {FieldId::kExpansion, &InesHeader::expansionDevice, 0, 63, 2},
    {FieldId::kPrgRam, &InesHeader::prgRamShift, 0, 15, 0},
    {FieldId::kPrgNvram, &InesHeader::prgNvramShift, 0, 15, 0},
    {FieldId::kChrRam, &InesHeader::chrRamShift, 0, 15, 0},
    {FieldId::kChrNvram, &InesHeader::chrNvramShift, 0, 15, 0},
    {FieldId::kVsPpu, &InesHeader::vsPpu, 0, 15, 0},
    {FieldId::kVsHardware, &InesHeader::vsHardware, 0, 15, 0},
};

// The bytes of an area whose 12-bit size field is `field`.
std::uint64_t areaBytes(int field, std::uint64_t pageSize) {
  field &= 0xFFF;
  if (field < kExponentForm) return static_cast<std::uint64_t>(field) * pageSize;
  const int exponent = (field >> 2) & 0x3F;
  const std::uint64_t multiplier = 2 * static_cast<std::uint64_t>(field & 3) + 1;
  if (multiplier > kBeyondAnyFile >> exponent) return kBeyondAnyFile;
  return (std::uint64_t{1} << exponent) * multiplier;
}

// The size field for an area of `bytes`: the field as it is when the size
// has not changed, else the page count, else the exponent form; nothing when
// the header cannot hold the size.
std::optional<int> sizeField(int current, std::uint64_t bytes, std::uint64_t pageSize) {
  if (areaBytes(current, pageSize) == bytes) return current & 0xFFF;
  if (bytes % pageSize == 0 && bytes / pageSize <= kLargestCount) return static_cast<int>(bytes / pageSize);
  if (bytes == 0) return 0;
  const int exponent = std::countr_zero(bytes);
  const std::uint64_t odd = bytes >> exponent;
  if (odd > 7) return std::nullopt;
  return kExponentForm | exponent << 2 | static_cast<int>((odd - 1) / 2);
}

std::uint8_t nibbles(int high, int low) { return static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F)); }

class Nes2Format final : public HeaderFormat {
 public:
  std::string_view name() const override { return "NES 2.0"; }

  InesHeader decode(const HeaderBytes& bytes) const override {
    InesHeader h;
    h.prgPages = (bytes[9] & 0x0F) << 8 | bytes[4];
    h.chrPages = (bytes[9] >> 4) << 8 | bytes[5];
    const std::uint8_t b6 = bytes[6];
    decodeByte6Flags(b6, h);
    h.mapper = (bytes[8] & 0x0F) << 8 | (bytes[7] & 0xF0) | b6 >> 4;
    h.submapper = bytes[8] >> 4;
    const int console = bytes[7] & 3;
    h.hardwareType = console == kExtendedConsole ? kExtendedConsole + (bytes[13] & 0x0F) : console;
    h.vsUnisystem = console == kVsSystem ? 1 : 0;
    h.prgRamShift = bytes[10] & 0x0F;
    h.prgNvramShift = bytes[10] >> 4;
    h.chrRamShift = bytes[11] & 0x0F;
    h.chrNvramShift = bytes[11] >> 4;
    h.timing = bytes[12] & 3;
    h.vsPpu = bytes[13] & 0x0F;
    h.vsHardware = bytes[13] >> 4;
    h.miscRoms = bytes[14] & 3;
    h.expansionDevice = bytes[15] & 0x3F;
    h.bytes = bytes;
    h.format = this;
    return h;
  }

  HeaderBytes encode(const InesHeader& h) const override {
    HeaderBytes bytes = h.bytes;
    encodeSharedBytes(h, bytes);
    const int console = std::clamp(h.hardwareType, 0, kExtendedConsole);
    bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0C) | (h.mapper & 0xF0) | console);
    bytes[8] = nibbles(h.submapper, h.mapper >> 8);
    bytes[9] = nibbles(h.chrPages >> 8, h.prgPages >> 8);
    bytes[10] = nibbles(h.prgNvramShift, h.prgRamShift);
    bytes[11] = nibbles(h.chrNvramShift, h.chrRamShift);
    bytes[12] = static_cast<std::uint8_t>((bytes[12] & 0xFC) | (h.timing & 3));
    // The low nibble of byte 13 is the extended console type on an extended
    // console, the Vs. PPU otherwise.
    const int byte13Low = console == kExtendedConsole ? h.hardwareType - kExtendedConsole : h.vsPpu;
    bytes[13] = nibbles(h.vsHardware, byte13Low);
    bytes[14] = static_cast<std::uint8_t>((bytes[14] & 0xFC) | (h.miscRoms & 3));
    bytes[15] = static_cast<std::uint8_t>((bytes[15] & 0xC0) | (h.expansionDevice & 0x3F));
    return bytes;
  }

  std::pair<int, int> storedBytes() const override { return {4, 12}; }

  ImageLayout layout(const InesHeader& h) const override {
    ImageLayout layout{.trainer = h.trainer != 0,
                       .prgBytes = areaBytes(h.prgPages, kPrgPageSize),
                       .chrBytes = areaBytes(h.chrPages, kChrPageSize)};
    // Misc ROMs are all the rest of the file; a PlayChoice-10 image has its
    // INST-ROM and PROM there.
    if ((h.miscRoms & 3) != 0) {
      layout.followingToEnd = true;
    } else if (h.hardwareType == kPlayChoice) {
      layout.followingBytes = kPlayChoiceBytes;
    }
    return layout;
  }

  InesHeader withPages(const InesHeader& header, bool trainer, int prgPages, int chrPages) const override {
    return withSizes(header, trainer, std::uint64_t{kPrgPageSize} * static_cast<std::uint64_t>(prgPages),
                     std::uint64_t{kChrPageSize} * static_cast<std::uint64_t>(chrPages));
  }

  // A size the header cannot hold (no whole page count up to 0xEFF and no
  // exponent form) gets the largest page count; no cut or trainer gives one.
  InesHeader withSizes(const InesHeader& header, bool trainer, std::uint64_t prgBytes,
                       std::uint64_t chrBytes) const override {
    InesHeader h = header;
    h.trainer = trainer ? 1 : 0;
    h.prgPages = sizeField(header.prgPages, prgBytes, kPrgPageSize).value_or(kLargestCount);
    h.chrPages = sizeField(header.chrPages, chrBytes, kChrPageSize).value_or(kLargestCount);
    return h;
  }

  // Every byte is data.
  bool hasJunk(const InesHeader&) const override { return false; }
  HeaderBytes withoutJunk(const HeaderBytes& bytes) const override { return bytes; }
  bool mapperDoubtful(const InesHeader&) const override { return false; }
  HeaderBytes withoutDoubtfulMapper(const HeaderBytes& bytes) const override { return bytes; }

  int largestPageCount() const override { return kLargestCount; }

  std::span<const HeaderField> fields() const override { return kFields; }
};

}  // namespace

const HeaderFormat& nes2Format() {
  static const Nes2Format format;
  return format;
}

}  // namespace quarvo
