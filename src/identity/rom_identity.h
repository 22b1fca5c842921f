#pragma once
// What an image is: its checksums, and what the game database knows of it.

#include <optional>
#include <string>
#include <vector>

#include "identity/dump_health.h"
#include "identity/rom_checksums.h"
#include "gamedb/game_database.h"
#include "image/rom_image.h"

namespace quarvo {

struct RomIdentity {
  RomChecksums sums;  // SHA-1s made only where asked for or needed
  std::optional<GameRecord> record;  // none: no database, or not in it
  std::optional<DumpHealth> health;  // when asked for
};

// Requires the image open and `header` decoded from it. Sums the image in
// one pass; with a database, looks the PRG+CHR sums up, and when the
// header's sizes give no match, the sums of everything after the header and
// trainer cut to whole 8 KiB (a header that under-states its sizes). Throws
// FsError when the image cannot be read.
// What the caller needs: every sum (to show them), or the record and the
// CRC32s, with the SHA-1s made only when a CRC32 is one the database knows.
enum class Need { kAllSums, kRecord };
// With kScan the same pass also finds the dump's health (dump_health.h).
enum class HealthCheck { kSkip, kScan };
RomIdentity identifyRom(RomImage& image, const InesHeader& header, const GameDatabase* database,
                        Need need = Need::kAllSums, HealthCheck health = HealthCheck::kSkip);

// A field in which the header and the database disagree, as
// "<label>: <header's value> -> <database's value>".
struct HeaderDifference {
  std::string label;
  std::string headerValue;
  std::string databaseValue;
  bool writable = true;  // false: the header's format cannot hold the database's value
  std::string line() const { return label + ": " + headerValue + " -> " + databaseValue; }
};

// Every field the database states (mapper, mirroring, battery, VS or
// PlayChoice hardware, PRG and CHR sizes; timing and RAM sizes where the
// header's format has them) that the header has otherwise.
std::vector<HeaderDifference> differencesFromDatabase(const InesHeader& header, const GameRecord& record);

// True when the database gives the PRG or CHR area more bytes than the
// header: the bytes after the header's data are then that data, no footer.
bool databaseEnlargesData(const InesHeader& header, const GameRecord& record);

// The header with every writable difference taken from the database.
InesHeader withDatabaseFields(const InesHeader& header, const GameRecord& record);

}  // namespace quarvo
