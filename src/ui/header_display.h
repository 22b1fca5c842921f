#pragma once
// The block of lines that shows an image's name, size and header fields.
// The fields' rows come from the header's format (their labels, widths and
// value texts); this draws them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "image/header_format.h"

namespace quarvo {

// "Filename: NAME (LENGTH Bytes in size)", then an empty line. The line
// always fits one row: a name too long for it is shortened in its middle
// (nameWithin), so the rows below stay where the editor expects them.
void showFileLine(Console& console, std::string_view fileName, std::uint64_t length);

// The mark that stands for the middle of a shortened name: three dots, which
// every terminal and code page 437 can show.
inline constexpr std::string_view kShortenedMark = "...";

// The name as it fits `width` columns: unchanged when it does, else its start,
// the mark and its end, the extension kept whole when that leaves room.
std::string nameWithin(std::string_view name, std::size_t width);
// The mapper line: the number in a 4-character field (a four-digit NES 2.0
// number and a blank), then the catalogue text.
std::string mapperLine(int mapper);

// The row of one field, drawn as the header format's row for it describes
// (nothing when the format has no such field):
// - a data area ("16kB ROM pages   : N (KkB)") over a row blanked for the
//   row's width first, so that re-printing it covers the old text;
// - a line ("Battery RAM      : Yes"), the value padded so that each value
//   covers the one before;
// - the mapper block: the label, the column heading and the mapper line, the
//   last blanked for 77 columns first; the rows come out the same when the
//   block makes the screen scroll;
// - a field that shares its row with others: "Label : value" with the value
//   padded to its width; the cursor stays on the row.
// Every other shape ends at column 1 of the row after it. The colours are
// those current at the call.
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

// The whole block for a file: its name and length, then every field of the
// header's format in order.
void showHeader(Console& console, std::string_view fileName, std::uint64_t length, const InesHeader& header);

}  // namespace quarvo
