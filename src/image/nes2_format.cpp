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

#include "image/field_rows.h"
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

constexpr int kExtendedConsole = console_type::kExtended;

// Bits 3-2 of byte 7 are 10 in a NES 2.0 header.
constexpr std::uint8_t kMarkBits = 0x0C;
constexpr std::uint8_t kMark = 0x08;

// The consoles: the three of byte 7, then the extended console types 0-15
// of byte 13 (13-15 are reserved).
constexpr std::string_view kConsoleNames[] = {
    "Normal NES",
    "VS Unisystem",
    "PlayChoice-10",
    "Extended: Normal NES",
    "Extended: VS Unisystem",
    "Extended: PlayChoice-10",
    "Famiclone with decimal mode",
    "NES/Famicom with EPSM module or plug-through cartridge",
    "V.R. Technology VT01",
    "V.R. Technology VT02",
    "V.R. Technology VT03",
    "V.R. Technology VT09",
    "V.R. Technology VT32",
    "V.R. Technology VT369",
    "UMC UM6578",
    "Famicom Network System",
    "Extended type 13 (reserved)",
    "Extended type 14 (reserved)",
    "Extended type 15 (reserved)",
};
constexpr int kConsoleNameWidth = 54;

constexpr std::string_view kTimingNames[] = {"NTSC", "PAL", "multi-region", "Dendy"};
constexpr std::string_view kVsPpuNames[] = {
    "RP2C03/RC2C03", "", "RP2C04-0001", "RP2C04-0002", "RP2C04-0003", "RP2C04-0004", "", "",
    "RC2C05-01",     "RC2C05-02", "RC2C05-03", "RC2C05-04",
};
constexpr std::string_view kVsHardwareNames[] = {
    "Unisystem",   "Unisystem/RBI Baseball", "Unisystem/TKO Boxing", "Unisystem/Super Xevious", "Unisystem/Ice Climber J",
    "Dual System", "Dual/Bungeling Bay",
};

// A RAM size from its shift count: none, or 64 << n bytes.
std::string ramText(int shift) {
  if (shift <= 0) return "none";
  const std::uint64_t bytes = std::uint64_t{64} << std::min(shift, 15);
  return bytes < 1024 ? std::to_string(bytes) + "B" : std::to_string(bytes / 1024) + "kB";
}

bool onVsSystem(const InesHeader& h) { return h.isVsSystem(); }

// A RAM size: one of the shared rows, a choice of its 16 shift counts.
constexpr HeaderField ramRow(FieldId id, int InesHeader::*value, std::string (*text)(const InesHeader&), int column,
                             std::string_view label) {
  return {.id = id, .value = value, .minimum = 0, .maximum = 15, .entryDigits = 0, .shape = FieldShape::kShared,
          .label = label, .width = 6, .text = text, .row = 1, .column = column};
}

// The page lines have room for four-digit counts: "3839 (61424kB)". After
// the mapper block the other fields share three rows.
constexpr HeaderField kFields[] = {
    field_rows::prgPages(kLargestCount, 4, 33),
    field_rows::chrPages(kLargestCount, 4, 33),
    field_rows::kTrainer,
    field_rows::kBattery,
    field_rows::kMirroring,
    field_rows::kFourScreen,
    {.id = FieldId::kConsoleType, .value = &InesHeader::hardwareType, .minimum = 0,
     .maximum = console_type::kLargestExtended, .entryDigits = 0, .shape = FieldShape::kLine,
     .label = field_rows::kConsoleTypeLabel, .width = kConsoleNameWidth,
     .text = [](const InesHeader& h) { return field_rows::nameOf(kConsoleNames, h.hardwareType, "console type "); }},
    field_rows::mapper(4095, 4),
    {.id = FieldId::kSubmapper, .value = &InesHeader::submapper, .minimum = 0, .maximum = 15, .entryDigits = 2,
     .shape = FieldShape::kShared, .label = "Submapper : ", .width = 2, .row = 0, .column = 1},
    {.id = FieldId::kTiming, .value = &InesHeader::timing, .minimum = 0, .maximum = 3, .entryDigits = 0,
     .shape = FieldShape::kShared, .label = "Timing : ", .width = 12,
     .text = [](const InesHeader& h) { return field_rows::nameOf(kTimingNames, h.timing, "timing "); }, .row = 0,
     .column = 21},
    {.id = FieldId::kMiscRoms, .value = &InesHeader::miscRoms, .minimum = 0, .maximum = 3, .entryDigits = 1,
     .shape = FieldShape::kShared, .label = "Misc ROMs : ", .width = 1, .row = 0, .column = 44},
    {.id = FieldId::kExpansion, .value = &InesHeader::expansionDevice, .minimum = 0, .maximum = 63, .entryDigits = 2,
     .shape = FieldShape::kShared, .label = "Expansion : ", .width = 2, .row = 0, .column = 62},
    ramRow(FieldId::kPrgRam, &InesHeader::prgRamShift, [](const InesHeader& h) { return ramText(h.prgRamShift); }, 1,
           "PRG-RAM : "),
    ramRow(FieldId::kPrgNvram, &InesHeader::prgNvramShift,
           [](const InesHeader& h) { return ramText(h.prgNvramShift); }, 21, "PRG-NVRAM : "),
    ramRow(FieldId::kChrRam, &InesHeader::chrRamShift, [](const InesHeader& h) { return ramText(h.chrRamShift); }, 44,
           "CHR-RAM : "),
    ramRow(FieldId::kChrNvram, &InesHeader::chrNvramShift,
           [](const InesHeader& h) { return ramText(h.chrNvramShift); }, 62, "CHR-NVRAM : "),
    {.id = FieldId::kVsPpu, .value = &InesHeader::vsPpu, .minimum = 0, .maximum = 15, .entryDigits = 0,
     .shape = FieldShape::kShared, .label = "Vs. PPU : ", .width = 13,
     .text = [](const InesHeader& h) { return field_rows::nameOf(kVsPpuNames, h.vsPpu, "type "); }, .row = 2,
     .column = 1, .condition = onVsSystem, .shownWith = FieldId::kConsoleType},
    {.id = FieldId::kVsHardware, .value = &InesHeader::vsHardware, .minimum = 0, .maximum = 15, .entryDigits = 0,
     .shape = FieldShape::kShared, .label = "Vs. hardware : ", .width = 23,
     .text = [](const InesHeader& h) { return field_rows::nameOf(kVsHardwareNames, h.vsHardware, "type "); },
     .row = 2, .column = 27, .condition = onVsSystem, .shownWith = FieldId::kConsoleType},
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

  // The mark alone could be junk (an old dump with text over bytes 7-15),
  // so a marked header is NES 2.0 only when that reading explains the file:
  // its sizes (the header, trainer, PRG and CHR data) fit the file; or the
  // file is a header alone (a .HDR part); or they miss the file's length by
  // less than the old format's sizes do (a NES 2.0 dump cut short).
  bool recognises(const HeaderBytes& bytes, std::uint64_t fileLength) const override {
    if ((bytes[7] & kMarkBits) != kMark) return false;
    const std::uint64_t end = layout(decode(bytes)).chrEnd();
    if (end <= fileLength || fileLength == kHeaderSize) return true;
    const HeaderFormat& old = inesFormat();
    const std::uint64_t oldSize = old.layout(old.decode(bytes)).size();
    const std::uint64_t oldMiss = oldSize > fileLength ? oldSize - fileLength : fileLength - oldSize;
    return end - fileLength < oldMiss;
  }

  bool reportsShortFile() const override { return true; }

  HeaderBytes blankHeader() const override { return HeaderBytes{'N', 'E', 'S', 0x1A, 0, 0, 0, kMark}; }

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
    } else if (h.hardwareType == console_type::kPlayChoice) {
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
