#include "gamedb/database_header.h"

#include "image/header_format.h"

namespace quarvo {

namespace {

constexpr int kAnyMapper = -1;

// Byte 6 bits 3 and 0 for a mirroring, by board.
struct NametableBits {
  int mapper;
  Mirroring mirroring;
  int alternative;  // bit 3
  int vertical;     // bit 0
};
constexpr NametableBits kNametableBits[] = {
    {30, Mirroring::kOneScreen, 1, 0},
    {30, Mirroring::kFourScreen, 1, 1},
    {218, Mirroring::kOneScreen, 1, 0},
    {218, Mirroring::kFourScreen, 1, 1},
    {kAnyMapper, Mirroring::kHorizontal, 0, 0},
    {kAnyMapper, Mirroring::kVertical, 0, 1},
    {kAnyMapper, Mirroring::kFourScreen, 1, 0},
    {kAnyMapper, Mirroring::kOneScreen, 1, 0},
    {kAnyMapper, Mirroring::kUnknown, 0, 0},
};

const NametableBits& nametableBits(int mapper, Mirroring mirroring) {
  for (const NametableBits& row : kNametableBits) {
    if (row.mirroring == mirroring && row.mapper == mapper) return row;
  }
  for (const NametableBits& row : kNametableBits) {
    if (row.mirroring == mirroring && row.mapper == kAnyMapper) return row;
  }
  return kNametableBits[std::size(kNametableBits) - 1];
}

// The shift count n of a RAM of 64 << n bytes (0 for none).
std::optional<int> ramShift(const std::optional<std::uint64_t>& bytes) {
  if (!bytes || *bytes == 0) return 0;
  for (int shift = 1; shift <= 15; ++shift) {
    if (std::uint64_t{64} << shift == *bytes) return shift;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DatabaseHeader> nes2HeaderOf(const GameRecord& record) {
  if (!record.mapper) return std::nullopt;
  const HeaderFormat& format = nes2Format();
  InesHeader h;
  h.bytes = HeaderBytes{'N', 'E', 'S', 0x1A, 0, 0, 0, 0x08};  // the NES 2.0 mark in byte 7
  h.format = &format;
  h.mapper = *record.mapper;
  h.submapper = record.submapper.value_or(0);
  const NametableBits& bits = nametableBits(h.mapper, record.mirroring);
  h.mirroring = bits.vertical;
  h.fourScreen = bits.alternative;
  h.battery = record.battery ? 1 : 0;
  const int console = record.consoleType.value_or(0);
  // The header counts extended console types after the three basic ones.
  h.hardwareType = console < console_type::kExtended ? console : console_type::kExtended + console;
  h.timing = record.timing.value_or(0);
  h.vsPpu = record.vsPpu.value_or(0);
  h.vsHardware = record.vsHardware.value_or(0);
  h.miscRoms = record.miscRoms.value_or(0);
  h.expansionDevice = record.expansion.value_or(0);

  const auto prgRam = ramShift(record.prgRamBytes);
  const auto prgNvram = ramShift(record.prgNvramBytes);
  const auto chrRam = ramShift(record.chrRamBytes);
  const auto chrNvram = ramShift(record.chrNvramBytes);
  if (!prgRam || !prgNvram || !chrRam || !chrNvram) return std::nullopt;
  h.prgRamShift = *prgRam;
  h.prgNvramShift = *prgNvram;
  h.chrRamShift = *chrRam;
  h.chrNvramShift = *chrNvram;

  const bool trainer = record.trainerBytes.value_or(0) > 0;
  h = format.withSizes(h, trainer, record.prgBytes, record.chrBytes);
  // The format writes the largest count for a size it cannot hold: then there is no header.
  const ImageLayout layout = format.layout(h);
  if (layout.prgBytes != record.prgBytes || layout.chrBytes != record.chrBytes) return std::nullopt;
  return format.encode(h);
}

}  // namespace quarvo
