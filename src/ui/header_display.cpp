#include "ui/header_display.h"

#include <algorithm>
#include <string>

#include "base/cp437.h"
#include "base/number_text.h"
#include "base/text.h"
#include "image/mapper_catalogue.h"

namespace quarvo {
namespace {

constexpr char kCursorUp[] = {static_cast<char>(ScreenModel::kCursorUp), '\0'};
constexpr std::string_view kFileLineLabel = "Filename: ";
constexpr std::size_t kScreenColumns = ScreenModel::kCols;

// Blanks `width` columns of the cursor's row and goes back to its start.
void blankRow(Console& console, int width) {
  console.printLine(std::string(width, ' '));
  console.print(kCursorUp);
}

// The area's pages and kB; a size that is no whole number of pages (a NES
// 2.0 size in exponent form) as its bytes, and its kB when they are whole.
void showPageLine(Console& console, int blankWidth, std::string_view label, std::uint64_t bytes,
                  std::uint64_t pageSize) {
  blankRow(console, blankWidth);
  console.print(label);
  const auto kilobytes = [](std::uint64_t n) { return "(" + digitsText(static_cast<long long>(n / 1024)) + "kB)"; };
  if (bytes % pageSize == 0) {
    console.printNumber(static_cast<double>(bytes / pageSize));
    console.printLine(kilobytes(bytes));
  } else {
    console.print(" " + std::to_string(bytes) + " bytes");
    console.printLine(bytes % 1024 == 0 ? " " + kilobytes(bytes) : "");
  }
}

void showFlagLine(Console& console, std::string_view label, int flag, std::string_view set, std::string_view clear) {
  console.print(label);
  console.printLine(flag ? set : clear);
}

// A name from a table, or the fallback with the number.
template <std::size_t N>
std::string nameOf(const std::string_view (&names)[N], int value, std::string_view fallback) {
  if (value >= 0 && static_cast<std::size_t>(value) < N && !names[value].empty()) return std::string(names[value]);
  return std::string(fallback) + std::to_string(value);
}

// NES 2.0 consoles: the three of byte 7, then the extended console types.
constexpr std::string_view kConsoleNames[] = {
    "Normal NES",
    "VS Unisystem",
    "PlayChoice-10",
    "Extended: Normal NES",
    "Extended: VS Unisystem",
    "Extended: PlayChoice-10",
    "Famiclone, decimal mode",
    "NES/Famicom with EPSM",
    "V.R. Technology VT01",
    "V.R. Technology VT02",
    "V.R. Technology VT03",
    "V.R. Technology VT09",
    "V.R. Technology VT32",
    "V.R. Technology VT369",
    "UMC UM6578",
    "Famicom Network System",
};
constexpr std::size_t kConsoleNameWidth = 23;

constexpr std::string_view kTimingNames[] = {"NTSC", "PAL", "multi-region", "Dendy"};
constexpr std::string_view kVsPpuNames[] = {
    "RP2C03/RC2C03", "", "RP2C04-0001", "RP2C04-0002", "RP2C04-0003", "RP2C04-0004", "", "",
    "RC2C05-01",     "RC2C05-02", "RC2C05-03", "RC2C05-04",
};
constexpr std::string_view kVsHardwareNames[] = {
    "Unisystem",   "Unisystem/RBI Baseball", "Unisystem/TKO Boxing", "Unisystem/Super Xevious", "Unisystem/Ice Climber J",
    "Dual System", "Dual/Bungeling Bay",
};
constexpr int kVsSystem = 1;

// A RAM size from its shift count: none, or 64 << n bytes.
std::string ramText(int shift) {
  if (shift <= 0) return "none";
  const std::uint64_t bytes = std::uint64_t{64} << std::min(shift, 15);
  return bytes < 1024 ? std::to_string(bytes) + "B" : std::to_string(bytes / 1024) + "kB";
}

// The NES 2.0 fields after the mapper block, several to a row: their row
// (from the first of these rows), column, label, and value of a fixed width.
struct Slot {
  FieldId id;
  int row;
  int column;
  std::string_view label;
  std::size_t valueWidth;
  std::string (*value)(const InesHeader&);
};

constexpr Slot kSlots[] = {
    {FieldId::kSubmapper, 0, 1, "Submapper : ", 2, [](const InesHeader& h) { return std::to_string(h.submapper); }},
    {FieldId::kTiming, 0, 21, "Timing : ", 12,
     [](const InesHeader& h) { return nameOf(kTimingNames, h.timing, "timing "); }},
    {FieldId::kMiscRoms, 0, 44, "Misc ROMs : ", 1, [](const InesHeader& h) { return std::to_string(h.miscRoms); }},
    {FieldId::kExpansion, 0, 62, "Expansion : ", 2,
     [](const InesHeader& h) { return std::to_string(h.expansionDevice); }},
    {FieldId::kPrgRam, 1, 1, "PRG-RAM : ", 6, [](const InesHeader& h) { return ramText(h.prgRamShift); }},
    {FieldId::kPrgNvram, 1, 21, "PRG-NVRAM : ", 6, [](const InesHeader& h) { return ramText(h.prgNvramShift); }},
    {FieldId::kChrRam, 1, 44, "CHR-RAM : ", 6, [](const InesHeader& h) { return ramText(h.chrRamShift); }},
    {FieldId::kChrNvram, 1, 62, "CHR-NVRAM : ", 6, [](const InesHeader& h) { return ramText(h.chrNvramShift); }},
    {FieldId::kVsPpu, 2, 1, "Vs. PPU : ", 13,
     [](const InesHeader& h) {
       return fieldApplies(h, FieldId::kVsPpu) ? nameOf(kVsPpuNames, h.vsPpu, "type ") : std::string("-");
     }},
    {FieldId::kVsHardware, 2, 27, "Vs. hardware : ", 23,
     [](const InesHeader& h) {
       return fieldApplies(h, FieldId::kVsHardware) ? nameOf(kVsHardwareNames, h.vsHardware, "type ")
                                                     : std::string("-");
     }},
};

const Slot* slotOf(FieldId id) {
  for (const Slot& slot : kSlots) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

int slotWidth(const Slot& slot) { return static_cast<int>(slot.label.size() + slot.valueWidth); }

void showSlot(Console& console, const InesHeader& header, const Slot& slot) {
  console.print(slot.label);
  console.print(padded(slot.value(header), slot.valueWidth));
}

// A NES 2.0 page line has room for a four-digit count: "3839 (61424kB)".
constexpr int kFourDigitPageLineWidth = 33;

}  // namespace

std::string nameWithin(std::string_view name, std::size_t width) {
  if (name.size() <= width) return std::string(name);
  if (width <= kShortenedMark.size()) return std::string(kShortenedMark.substr(0, width));
  const std::size_t kept = width - kShortenedMark.size();
  // Half for the start, half for the end; the end grows to hold the whole
  // extension as long as a quarter is left for the start.
  const std::size_t dot = name.rfind('.');
  const std::size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot;
  std::size_t tail = kept - kept / 2;
  if (extension > tail && extension <= kept - kept / 4) tail = extension;
  std::size_t head = kept - tail;
  // A name that is UTF-8 is not cut inside a character: the cut moves to
  // the character's start, which only makes the part shorter.
  if (isValidUtf8(name)) {
    const auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80; };
    while (head > 0 && continuation(head)) --head;
    while (tail > 0 && continuation(name.size() - tail)) --tail;
  }
  return std::string(name.substr(0, head)) + std::string(kShortenedMark) +
         std::string(name.substr(name.size() - tail));
}

void showFileLine(Console& console, std::string_view fileName, std::uint64_t length) {
  const std::string size = " (" + std::to_string(length) + " Bytes in size)";
  console.print(kFileLineLabel);
  console.print(nameWithin(fileName, kScreenColumns - kFileLineLabel.size() - size.size()));
  console.printLine(size);
  console.printLine();
}

int pageLineWidth(const InesHeader& h, FieldId field) {
  if (h.formatOrDefault().largestPageCount() > 255) return kFourDigitPageLineWidth;
  return field == FieldId::kPrgPages ? 30 : 31;
}

void showPrgLine(Console& console, const InesHeader& h) {
  showPageLine(console, pageLineWidth(h, FieldId::kPrgPages), "16kB ROM pages   :",
               h.formatOrDefault().layout(h).prgBytes, kPrgPageSize);
}

void showChrLine(Console& console, const InesHeader& h) {
  showPageLine(console, pageLineWidth(h, FieldId::kChrPages), "8kB VROM pages   :",
               h.formatOrDefault().layout(h).chrBytes, kChrPageSize);
}

void showTrainerLine(Console& console, const InesHeader& h) {
  showFlagLine(console, "512-Byte Trainer : ", h.trainer, "Present", "No     ");
}

void showBatteryLine(Console& console, const InesHeader& h) {
  showFlagLine(console, "Battery RAM      : ", h.battery, "Yes", "No ");
}

void showMirroringLine(Console& console, const InesHeader& h) {
  showFlagLine(console, "Mirroring        : ", h.mirroring, "Vertical  ", "Horizontal");
}

void showFourScreenLine(Console& console, const InesHeader& h) {
  showFlagLine(console, "4-Screen Layout  : ", h.fourScreen, "Yes", "No ");
}

void showHardwareLine(Console& console, const InesHeader& h) {
  showFlagLine(console, "Hardware Type    : ", h.vsUnisystem, "VS Unisystem", "Normal NES  ");
}

void showConsoleTypeLine(Console& console, const InesHeader& h) {
  console.print("Hardware Type    : ");
  console.printLine(padded(nameOf(kConsoleNames, h.hardwareType, "Extended type "), kConsoleNameWidth));
}

std::string mapperLine(int mapper) {
  std::string number = std::to_string(mapper);
  number.resize(std::max<std::size_t>(4, number.size() + 1), ' ');
  const std::string_view text = mapperText(mapper);
  return number + std::string(text.empty() ? "???                   ???" : text);
}

void showMapperBlock(Console& console, const InesHeader& h) {
  console.printLine("Mapper           :");
  console.printLine();
  console.printLine(std::string(77, ' '));
  console.print(kCursorUp);
  console.print(kCursorUp);
  console.printLine("Nr  Chipset               Used in");
  console.printLine(mapperLine(h.mapper));
}

void showField(Console& console, const InesHeader& header, FieldId field) {
  using Show = void (*)(Console&, const InesHeader&);
  static constexpr std::pair<FieldId, Show> kLines[] = {
      {FieldId::kPrgPages, showPrgLine},         {FieldId::kChrPages, showChrLine},
      {FieldId::kTrainer, showTrainerLine},      {FieldId::kBattery, showBatteryLine},
      {FieldId::kMirroring, showMirroringLine},  {FieldId::kFourScreen, showFourScreenLine},
      {FieldId::kHardware, showHardwareLine},    {FieldId::kMapper, showMapperBlock},
      {FieldId::kConsoleType, showConsoleTypeLine},
  };
  for (const auto& [id, show] : kLines) {
    if (id == field) show(console, header);
  }
  if (const Slot* slot = slotOf(field)) showSlot(console, header, *slot);
}

FieldPlace fieldPlace(std::span<const HeaderField> fields, FieldId field) {
  int row = 0;
  int firstSlotRow = -1;
  for (const HeaderField& f : fields) {
    FieldPlace place{.row = row};
    if (const Slot* slot = slotOf(f.id)) {
      if (firstSlotRow < 0) firstSlotRow = row;
      const int valueColumn = slot->column + static_cast<int>(slot->label.size());
      place = FieldPlace{firstSlotRow + slot->row, slot->column, valueColumn, static_cast<int>(slot->valueWidth)};
    } else {
      row += f.id == FieldId::kMapper ? 3 : 1;
    }
    if (f.id == field) return place;
  }
  return FieldPlace{};
}

bool fieldApplies(const InesHeader& header, FieldId field) {
  if (field == FieldId::kVsPpu || field == FieldId::kVsHardware) return header.hardwareType == kVsSystem;
  return true;
}

bool shownWith(FieldId shown, FieldId changed) {
  return changed == FieldId::kConsoleType && (shown == FieldId::kVsPpu || shown == FieldId::kVsHardware);
}

void showHeader(Console& console, std::string_view fileName, std::uint64_t length, const InesHeader& header) {
  showFileLine(console, fileName, length);
  // The fields that share rows are printed along each row, blanks between
  // them, and the row ends after its last one.
  int slotRow = -1;
  int column = 1;
  for (const HeaderField& field : header.formatOrDefault().fields()) {
    const Slot* slot = slotOf(field.id);
    if (!slot) {
      showField(console, header, field.id);
      continue;
    }
    if (slotRow >= 0 && slot->row != slotRow) {
      console.printLine();
      column = 1;
    }
    slotRow = slot->row;
    console.print(std::string(static_cast<std::size_t>(std::max(0, slot->column - column)), ' '));
    showSlot(console, header, *slot);
    column = slot->column + slotWidth(*slot);
  }
  if (slotRow >= 0) console.printLine();
}

}  // namespace quarvo
