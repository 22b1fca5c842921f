#include "ui/header_display.h"

#include <string>

#include "base/cp437.h"
#include "base/number_text.h"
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

void showPageLine(Console& console, int blankWidth, std::string_view label, int pages, int kilobytesPerPage) {
  blankRow(console, blankWidth);
  console.print(label);
  console.printNumber(pages);
  console.printLine("(" + digitsText(static_cast<long long>(pages) * kilobytesPerPage) + "kB)");
}

void showFlagLine(Console& console, std::string_view label, int flag, std::string_view set, std::string_view clear) {
  console.print(label);
  console.printLine(flag ? set : clear);
}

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
  // A name that is UTF-8 (one whose characters CP437 lacks keeps its bytes)
  // is not cut inside a character: the cut moves to the character's start,
  // which only makes the part shorter.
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

void showPrgLine(Console& console, const InesHeader& h) {
  showPageLine(console, 30, "16kB ROM pages   :", h.prgPages, 16);
}

void showChrLine(Console& console, const InesHeader& h) {
  showPageLine(console, 31, "8kB VROM pages   :", h.chrPages, 8);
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

std::string mapperLine(int mapper) {
  std::string number = std::to_string(mapper);
  number.resize(4, ' ');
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
  };
  for (const auto& [id, show] : kLines) {
    if (id == field) show(console, header);
  }
}

void showHeader(Console& console, std::string_view fileName, std::uint64_t length, const InesHeader& header) {
  showFileLine(console, fileName, length);
  for (const HeaderField& field : header.formatOrDefault().fields()) showField(console, header, field.id);
}

}  // namespace quarvo
