#pragma once
// A header format: how the 16 header bytes become fields and back, what
// layout they give the image, which bytes are junk, and which fields the
// screens show and the editor changes. Nothing outside the formats knows a
// bit position.

#include <cstdint>
#include <span>
#include <string_view>

#include "image/ines_header.h"

namespace quarvo {

// The fields a format has, for the screens to show and the editor to change.
// The old format has the first eight; NES 2.0 shows the console type instead
// of the VS Unisystem flag, and has the rest too.
enum class FieldId {
  kPrgPages, kChrPages, kTrainer, kBattery, kMirroring, kFourScreen, kHardware, kMapper,
  kConsoleType, kSubmapper, kTiming, kMiscRoms, kExpansion,
  kPrgRam, kPrgNvram, kChrRam, kChrNvram, kVsPpu, kVsHardware,
};

struct HeaderField {
  FieldId id;
  int InesHeader::*value;
  int minimum;      // the values the editor takes
  int maximum;
  int entryDigits;  // digits typed for a number; 0 for a flag or a choice, which steps
};

class HeaderFormat {
 public:
  virtual ~HeaderFormat() = default;

  virtual std::string_view name() const = 0;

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

  // The fields in the order the screens show them.
  virtual std::span<const HeaderField> fields() const = 0;
};

// The old format: 255 pages at most, the mapper in two nibbles, bytes 8-15 reserved.
const HeaderFormat& inesFormat();

// NES 2.0: 12-bit sizes (or sizes in exponent form), a 12-bit mapper and a
// submapper, RAM sizes, timing, console types, misc ROMs; every byte is data.
const HeaderFormat& nes2Format();

// The format of a header read from a file of `fileLength` bytes: NES 2.0
// when byte 7 carries its mark (bits 3-2 = 10) and the header, trainer, PRG
// and CHR data, sized the NES 2.0 way, are not larger than the file; the old
// format for every other header (so a dump with text over bytes 7-15 stays
// what it always was).
const HeaderFormat& formatOf(const HeaderBytes& bytes, std::uint64_t fileLength);

// Decodes the header with the format it is in.
InesHeader decodeHeader(const HeaderBytes& bytes, std::uint64_t fileLength);

}  // namespace quarvo
