#pragma once
// The block of lines that shows an image's name, size and header fields.
// Each line is printed alone, in the colours current at the call; the cursor
// ends at column 1 of the row after it. The ROM and VROM lines and the mapper
// block first blank their rows, so re-printing one covers the old text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "image/header_format.h"

namespace quarvo {

// "Filename: NAME (LENGTH Bytes in size)", then an empty line.
void showFileLine(Console& console, std::string_view fileName, std::uint64_t length);
// "16kB ROM pages   : N (KkB)" over a row blanked for 30 columns. The pages
// are those of the format's layout; a NES 2.0 size that is no whole number
// of pages shows as "B bytes" (with its kB when they are whole), and a NES
// 2.0 line blanks pageLineWidth() columns.
void showPrgLine(Console& console, const InesHeader& header);
// "8kB VROM pages   : N (KkB)" over a row blanked for 31 columns.
void showChrLine(Console& console, const InesHeader& header);
// The columns a page line blanks: 30 (ROM) or 31 (VROM) in the old format,
// room for four-digit counts in NES 2.0.
int pageLineWidth(const InesHeader& header, FieldId field);
// The flag lines: both values of a flag have the same width, so a line
// printed again covers the one before.
void showTrainerLine(Console& console, const InesHeader& header);
void showBatteryLine(Console& console, const InesHeader& header);
void showMirroringLine(Console& console, const InesHeader& header);
void showFourScreenLine(Console& console, const InesHeader& header);
void showHardwareLine(Console& console, const InesHeader& header);
// NES 2.0: "Hardware Type    : " and the console's name, of one width for all.
void showConsoleTypeLine(Console& console, const InesHeader& header);
// Three rows: the label, the column heading and the mapper line, the last
// blanked for 77 columns first. The rows come out the same when the block
// makes the screen scroll.
void showMapperBlock(Console& console, const InesHeader& header);

// The mapper line: the number in a 4-character field (a four-digit NES 2.0
// number and a blank), then the catalogue text.
std::string mapperLine(int mapper);

// The line (or, for the mapper, the block) of one field. A field that shares
// its row with others (the NES 2.0 fields after the mapper block) prints
// "Label : value" with the value padded to its width, and stays on the row.
void showField(Console& console, const InesHeader& header, FieldId field);

// Where showHeader puts a field: its row counted from the first field's
// (0), its first column, and for a field that shares its row the columns of
// its value (valueWidth 0 for the others).
struct FieldPlace {
  int row = 0;
  int column = 1;
  int valueColumn = 0;
  int valueWidth = 0;
};
// REQUIRES: `field` is one of `fields`, and the fields that share rows come last.
FieldPlace fieldPlace(std::span<const HeaderField> fields, FieldId field);

// False for a field that means nothing for this header (the Vs. System's
// fields on other consoles): it shows "-" and keeps its value.
bool fieldApplies(const InesHeader& header, FieldId field);
// True when the text of `shown` depends on the value of `changed` too, so
// that a change of `changed` shows `shown` again.
bool shownWith(FieldId shown, FieldId changed);

// The whole block for a file: its name and length, then every field of the
// header's format in order.
void showHeader(Console& console, std::string_view fileName, std::uint64_t length, const InesHeader& header);

}  // namespace quarvo
