#include "gamedb/dat_entry.h"

#include "gamedb/database_values.h"

#include <zlib.h>

namespace quarvo {

namespace {

DumpStatus statusOf(const std::optional<std::string>& status) {
  if (!status) return DumpStatus::kOk;
  if (sameIgnoringCase(*status, "verified")) return DumpStatus::kVerified;
  if (sameIgnoringCase(*status, "baddump") || sameIgnoringCase(*status, "nodump")) return DumpStatus::kBad;
  return DumpStatus::kOk;
}

constexpr std::uint64_t kHeaderBytes = 16;

// The CRC32 of the data after the header, from the whole file's and the
// header's: a CRC32 of two stretches is the first's, carried over the
// second's length, added (XOR) to the second's, so the second's is the
// whole's with the first's carried part taken off again. The SHA-1 cannot
// be had so: the data is then known by its CRC32 and size alone.
StretchSum dataSumOf(const StretchSum& file, const DatabaseHeader& header) {
  const std::uint64_t dataBytes = file.bytes - kHeaderBytes;
  const uLong headerCrc = ::crc32(::crc32(0L, Z_NULL, 0), header.data(), static_cast<uInt>(header.size()));
  const uLong carried = ::crc32_combine(headerCrc, 0, static_cast<z_off_t>(dataBytes));
  return StretchSum{.stretch = Stretch::kRom,
                    .hasSha1 = false,
                    .crc32 = static_cast<std::uint32_t>((file.crc32 ^ carried) & 0xFFFFFFFFu),
                    .bytes = dataBytes};
}

}  // namespace

void addDatRom(DatabaseBuilder& builder, std::uint64_t line, const DatGame& game, const DatRom& rom) {
  if (rom.status && sameIgnoringCase(*rom.status, "nodump")) return;
  builder.begin(line);
  GameRecord& entry = builder.entry();
  entry.name = game.name.empty() ? rom.name : game.name;
  entry.category = game.category;
  entry.dump = statusOf(rom.status);

  const bool headerless = game.headerless || endsWithIgnoringCase(rom.name, ".unh");
  StretchSum sum{.stretch = headerless ? Stretch::kRom : Stretch::kFile};
  if (!rom.size) {
    builder.spoil("no size");
  } else if (auto bytes = parseByteCount(*rom.size)) {
    sum.bytes = *bytes;
  } else {
    builder.spoil("size " + quoted(*rom.size) + " is not a number");
  }
  if (!rom.crc) {
    builder.spoil("no crc");
  } else if (auto crc = parseCrc32(*rom.crc)) {
    sum.crc32 = *crc;
  } else {
    builder.spoil("crc " + quoted(*rom.crc) + " is not a CRC32");
  }
  if (rom.sha1) {
    if (auto sha1 = parseSha1(*rom.sha1)) {
      sum.sha1 = *sha1;
      sum.hasSha1 = true;
    } else {
      builder.spoil("sha1 " + quoted(*rom.sha1) + " is not a SHA-1");
    }
  }
  if (rom.header) {
    if (auto header = parseHeaderBytes(*rom.header)) {
      entry.header = *header;
    } else {
      builder.spoil("header " + quoted(*rom.header) + " is not 16 bytes in hex");
    }
  }
  entry.sums.push_back(sum);
  if (entry.header && sum.stretch == Stretch::kFile && sum.bytes >= kHeaderBytes) entry.sums.push_back(dataSumOf(sum, *entry.header));
  builder.keep();
}

}  // namespace quarvo
