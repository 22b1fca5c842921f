#pragma once
// What every database reader must keep to, whatever the file: no crash;
// the same outcome whether the file comes in one block or in small pieces;
// every record found again by each of its own sums; and a header made from
// a record's facts decodes back to them.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gamedb/database_file.h"
#include "gamedb/database_header.h"
#include "image/header_format.h"

namespace quarvo::fuzz {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// The outcome as text, to compare two readings. Of an error only that there
// is one: the XML parser may name the same fault in other words when the
// text comes in other pieces.
inline std::string outcomeOf(const DatabaseLoad& load) {
  if (!load.loaded()) return "error";
  return "loaded " + std::to_string(load.database->size()) + " " + load.skippedNote;
}

// Reads `text` (with the kind required, when given) whole and in pieces of
// `piece` bytes, and checks the outcome.
inline void checkDatabaseText(std::string_view text, std::size_t piece, std::optional<DatabaseKind> only) {
  const DatabaseLoad whole = parseDatabase(text, "db", only);
  const auto parser = makeDatabaseParser("db", only);
  for (std::size_t at = 0; at < text.size() && !parser->failed(); at += piece) {
    parser->feed(text.data() + at, std::min(piece, text.size() - at));
  }
  const DatabaseLoad pieces = parser->finish();
  require(outcomeOf(whole) == outcomeOf(pieces));
  if (!whole.loaded()) {
    require(!whole.error.empty());
    return;
  }
  const auto& table = dynamic_cast<const GameTable&>(*whole.database);
  if (only) require(table.kind() == *only);
  for (const GameRecord& record : table.records()) {
    require(!record.sums.empty());
    for (const StretchSum& sum : record.sums) {
      const GameRecord* found = table.find(sum.stretch, sum);
      require(found != nullptr);
      require(found->sumOf(sum.stretch) != nullptr && found->sumOf(sum.stretch)->crc32 == sum.crc32);
    }
    if (const auto header = nes2HeaderOf(record)) {
      HeaderBytes bytes;
      std::copy(header->begin(), header->end(), bytes.begin());
      const InesHeader h = nes2Format().decode(bytes);
      require(h.mapper == *record.mapper && h.submapper == record.submapper.value_or(0));
      const ImageLayout layout = nes2Format().layout(h);
      require(layout.prgBytes == record.prgBytes && layout.chrBytes == record.chrBytes);
      require(h.timing == record.timing.value_or(0) && h.battery == (record.battery ? 1 : 0));
    }
  }
}

// The first byte of fuzz input chooses the piece size; the rest is the text.
inline void checkFuzzInput(const std::uint8_t* data, std::size_t size, const std::string& prefix,
                           std::optional<DatabaseKind> only) {
  if (size == 0) return;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string text = prefix + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  checkDatabaseText(text, piece, only);
}

}  // namespace quarvo::fuzz
