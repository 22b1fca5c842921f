#include "ui/header_display.h"

#include <string>

#include "console/number_text.h"
#include "driver/session.h"
#include "image/mapper_catalogue.h"

namespace quarvo {
namespace {

constexpr char kCursorUp[] = {static_cast<char>(ScreenModel::kCursorUp), '\0'};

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

void showFileLine(Console& console, std::string_view fileName, std::uint64_t length) {
  console.print("Filename: ");
  console.print(fileName);
  console.printLine(" (" + std::to_string(length) + " Bytes in size)");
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

void showHeader(Session& session) {
  Console& console = session.console;
  const InesHeader& h = session.header;
  showFileLine(console, session.fileNamePart, session.image->length());
  showPrgLine(console, h);
  showChrLine(console, h);
  showTrainerLine(console, h);
  showBatteryLine(console, h);
  showMirroringLine(console, h);
  showFourScreenLine(console, h);
  showHardwareLine(console, h);
  showMapperBlock(console, h);
}

}  // namespace quarvo
