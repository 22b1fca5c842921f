#pragma once
// A header format: whether it explains a file's header, how the 16 header
// bytes become fields and back, what layout they give the image, which bytes
// are junk, and its fields with what their values mean, for the screens to
// show and the editor to change. Nothing outside the formats knows a bit
// position or the name of a value.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/ines_header.h"

namespace quarvo {

// The fields a format may have. The old format has the first eight; NES 2.0
// has them all. The console type is the old format's VS Unisystem flag
// (0 or 1) and NES 2.0's console type (InesHeader::hardwareType).
enum class FieldId {
  kPrgPages, kChrPages, kTrainer, kBattery, kMirroring, kFourScreen, kConsoleType, kMapper,
  kSubmapper, kTiming, kMiscRoms, kExpansion,
  kPrgRam, kPrgNvram, kChrRam, kChrNvram, kVsPpu, kVsHardware,
};

// How the screens draw a field's row.
enum class FieldShape {
  // A data area: its row blanked for `width` columns, then the label and the text.
  kArea,
  // Its own row: the label and the text, padded to `width` so that a value
  // printed again covers the one before.
  kLine,
  // Three rows: the label, the column heading, and the number with the mapper
  // catalogue's line.
  kMapper,
  // Part of a row that several fields share, after the mapper block: the
  // label and the text padded to `width`, at `column` of the `row`-th shared row.
  kShared,
};

struct HeaderField {
  FieldId id;
  int InesHeader::*value;
  int minimum;      // the values the editor takes
  int maximum;
  int entryDigits;  // digits typed for a number; 0 for a flag or a choice, which steps
  FieldShape shape;
  std::string_view label;
  int width = 0;
  // The value as the screens write it (every shape but kMapper).
  std::string (*text)(const InesHeader& header) = nullptr;
  int row = 0;     // kShared: which of the shared rows, from 0
  int column = 1;  // kShared: the label's first column
  // When set, false for a header that the field means nothing for: the
  // screens show "-" and the editor leaves its value alone.
  bool (*condition)(const InesHeader& header) = nullptr;
  // A field whose value changes what this one shows.
  std::optional<FieldId> shownWith{};

  bool appliesTo(const InesHeader& header) const { return condition == nullptr || condition(header); }
  // The value's text, or "-" where the field does not apply.
  std::string shownText(const InesHeader& header) const;
};

class HeaderFormat {
 public:
  virtual ~HeaderFormat() = default;

  virtual std::string_view name() const = 0;

  // True when these are bytes of this format for a file of `fileLength`
  // bytes. The formats are asked in the order of headerFormats().
  virtual bool recognises(const HeaderBytes& bytes, std::uint64_t fileLength) const = 0;

  // True when the check says so when a file is shorter than this header
  // states (the listing and the information always do).
  virtual bool reportsShortFile() const = 0;

  // The bytes of a header of this format whose every field is 0: the
  // signature and whatever marks the format.
  virtual HeaderBytes blankHeader() const = 0;

  // Decodes every field; keeps the bytes in the result. Every value is accepted.
  virtual InesHeader decode(const HeaderBytes& bytes) const = 0;
  // The 16 bytes for the fields: the signature, the fields, and every bit
  // without a field as in header.bytes.
  virtual HeaderBytes encode(const InesHeader& header) const = 0;
  // The bytes a header write stores, from the first: offset and count.
  virtual std::pair<int, int> storedBytes() const = 0;

  virtual ImageLayout layout(const InesHeader& header) const = 0;
  // The fields with the layout's trainer and (whole) page counts.
  virtual InesHeader withPages(const InesHeader& header, bool trainer, int prgPages, int chrPages) const = 0;
  // The same with the areas' sizes in bytes: an area that keeps its size
  // keeps its field exactly as stored, and a new size is written the way the
  // format holds it (whole pages in the old format).
  virtual InesHeader withSizes(const InesHeader& header, bool trainer, std::uint64_t prgBytes,
                               std::uint64_t chrBytes) const = 0;

  // Junk: bytes that should be zero and are not.
  virtual bool hasJunk(const InesHeader& header) const = 0;
  // The bytes with the junk cleared.
  virtual HeaderBytes withoutJunk(const HeaderBytes& bytes) const = 0;
  // True when, after junk was found, the mapper number may hold junk too.
  virtual bool mapperDoubtful(const InesHeader& header) const = 0;
  // The bytes with the doubtful part of the mapper number cleared.
  virtual HeaderBytes withoutDoubtfulMapper(const HeaderBytes& bytes) const = 0;

  // The largest page count the header can hold.
  virtual int largestPageCount() const = 0;

  // The fields in the order the screens show them; the kShared ones come last.
  virtual std::span<const HeaderField> fields() const = 0;
};

// The format's description of a field, or nullptr when it has none.
const HeaderField* findField(const HeaderFormat& format, FieldId id);

// The largest value the format holds in a field, or nothing when it has no such field.
std::optional<int> largestValue(const HeaderFormat& format, FieldId id);

// The old format: 255 pages at most, the mapper in two nibbles, bytes 8-15
// reserved. It recognises every header.
const HeaderFormat& inesFormat();

// NES 2.0: 12-bit sizes (or sizes in exponent form), a 12-bit mapper and a
// submapper, RAM sizes, timing, console types, misc ROMs; every byte is data.
const HeaderFormat& nes2Format();

// Every format, in the order they are asked whether they recognise a
// header; the last recognises every header.
std::span<const HeaderFormat* const> headerFormats();

// The first format of headerFormats() that recognises the header of a file
// of `fileLength` bytes.
const HeaderFormat& formatOf(const HeaderBytes& bytes, std::uint64_t fileLength);

// Decodes the header with the format it is in.
InesHeader decodeHeader(const HeaderBytes& bytes, std::uint64_t fileLength);

}  // namespace quarvo
