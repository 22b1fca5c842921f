#pragma once
// The field rows both header formats have, and the helpers their value texts
// are made with. Only the formats include this.

#include <span>
#include <string>
#include <string_view>

#include "image/header_format.h"

namespace quarvo::field_rows {

// names[value]; the fallback and the number for a value the table has no name for.
std::string nameOf(std::span<const std::string_view> names, int value, std::string_view fallback);

// An area as its page line shows it: " N (KkB)" for whole pages (the count
// as the screen writes numbers), else " B bytes", with " (KkB)" when the
// bytes are whole KiB.
std::string areaText(std::uint64_t bytes, std::uint64_t pageSize);

inline constexpr std::string_view kNoYes[] = {"No", "Yes"};
inline constexpr std::string_view kTrainerNames[] = {"No", "Present"};
inline constexpr std::string_view kMirroringNames[] = {"Horizontal", "Vertical"};

// The page lines; the formats differ in the counts they hold and the
// columns the line blanks.
constexpr HeaderField prgPages(int maximum, int entryDigits, int width) {
  return {.id = FieldId::kPrgPages, .value = &InesHeader::prgPages, .minimum = 1, .maximum = maximum,
          .entryDigits = entryDigits, .shape = FieldShape::kArea, .label = "16kB ROM pages   :", .width = width,
          .text = [](const InesHeader& h) { return areaText(h.formatOrDefault().layout(h).prgBytes, kPrgPageSize); }};
}

constexpr HeaderField chrPages(int maximum, int entryDigits, int width) {
  return {.id = FieldId::kChrPages, .value = &InesHeader::chrPages, .minimum = 0, .maximum = maximum,
          .entryDigits = entryDigits, .shape = FieldShape::kArea, .label = "8kB VROM pages   :", .width = width,
          .text = [](const InesHeader& h) { return areaText(h.formatOrDefault().layout(h).chrBytes, kChrPageSize); }};
}

inline constexpr HeaderField kTrainer{
    .id = FieldId::kTrainer, .value = &InesHeader::trainer, .minimum = 0, .maximum = 1, .entryDigits = 0,
    .shape = FieldShape::kLine, .label = "512-Byte Trainer : ", .width = 7,
    .text = [](const InesHeader& h) { return nameOf(kTrainerNames, h.trainer, ""); }};

inline constexpr HeaderField kBattery{
    .id = FieldId::kBattery, .value = &InesHeader::battery, .minimum = 0, .maximum = 1, .entryDigits = 0,
    .shape = FieldShape::kLine, .label = "Battery RAM      : ", .width = 3,
    .text = [](const InesHeader& h) { return nameOf(kNoYes, h.battery, ""); }};

inline constexpr HeaderField kMirroring{
    .id = FieldId::kMirroring, .value = &InesHeader::mirroring, .minimum = 0, .maximum = 1, .entryDigits = 0,
    .shape = FieldShape::kLine, .label = "Mirroring        : ", .width = 10,
    .text = [](const InesHeader& h) { return nameOf(kMirroringNames, h.mirroring, ""); }};

inline constexpr HeaderField kFourScreen{
    .id = FieldId::kFourScreen, .value = &InesHeader::fourScreen, .minimum = 0, .maximum = 1, .entryDigits = 0,
    .shape = FieldShape::kLine, .label = "4-Screen Layout  : ", .width = 3,
    .text = [](const InesHeader& h) { return nameOf(kNoYes, h.fourScreen, ""); }};

// The label of the console type's line, in both formats.
inline constexpr std::string_view kConsoleTypeLabel = "Hardware Type    : ";

// The mapper block: the number and the mapper catalogue's line for it.
constexpr HeaderField mapper(int maximum, int entryDigits) {
  return {.id = FieldId::kMapper, .value = &InesHeader::mapper, .minimum = 0, .maximum = maximum,
          .entryDigits = entryDigits, .shape = FieldShape::kMapper, .label = "Mapper           :"};
}

}  // namespace quarvo::field_rows
