#include "gamedb/dat_entry.h"

#include "gamedb/database_values.h"

namespace quarvo {

namespace {

DumpStatus statusOf(const std::optional<std::string>& status) {
  if (!status) return DumpStatus::kOk;
  if (sameIgnoringCase(*status, "verified")) return DumpStatus::kVerified;
  if (sameIgnoringCase(*status, "baddump") || sameIgnoringCase(*status, "nodump")) return DumpStatus::kBad;
  return DumpStatus::kOk;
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
  builder.keep();
}

}  // namespace quarvo
