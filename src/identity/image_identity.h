#pragma once
// What the game databases of a run know of an image: which of them know it
// and by which stretch of it, the game's name, and the header they give it.
// The question every command that mends from the databases asks.

#include <cstdint>
#include <optional>

#include "gamedb/database_set.h"
#include "identity/dump_health.h"
#include "identity/rom_checksums.h"
#include "identity/rom_identity.h"
#include "image/rom_image.h"

namespace quarvo {

// The header the databases give an image.
struct GivenHeader {
  HeaderBytes bytes{};
  // The database it comes from, and its record (both in the set).
  const LoadedDatabase* database = nullptr;
  const GameRecord* record = nullptr;
  // True for a header a database gives whole (nes20db's facts, a DAT's
  // header attribute, the header of a file a headered DAT entry knows
  // whole): it may stand for any header the image has. False for
  // NstDatabase's facts put into the image's own (old-format) header where
  // they fit, which no NES 2.0 header gives way to.
  bool whole = false;
  // The game's bytes after the header: trainer, PRG, CHR and misc ROMs.
  std::uint64_t dataBytes = 0;
};

struct ImageIdentity {
  bool headerless = false;  // the file has no signature: all of it is data
  ImageSums sums;           // the SHA-1s only where a database knows the CRC32
  Identification found;
  std::optional<GivenHeader> header;
  std::optional<DumpHealth> health;  // when asked for (an image with a header)
};

// Requires the image open; `header` decoded from it, or nullptr for a file
// without the signature. Sums the image (one pass of CRC32s, then one with
// the SHA-1s when a database knows one of them), asks the databases and
// works out the header they give; with kScan the first pass also finds the
// dump's health (dump_health.h). Throws FsError when it cannot be read.
ImageIdentity identifyImage(RomImage& image, const InesHeader* header, const DatabaseSet& databases,
                            HealthCheck health = HealthCheck::kSkip);

// True when some database of the set names games and gives whole headers
// (nes20db, a DAT): the commands then speak of them; with NstDatabases
// alone everything is as it was.
bool hasReferenceDatabases(const DatabaseSet& databases);

}  // namespace quarvo
