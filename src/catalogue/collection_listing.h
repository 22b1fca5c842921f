#pragma once
// The list command: one row per image, for collections and scripts.
//
//   FORMAT  MAPPER  PRG    CHR    M B T CRC32    STATE PATH
//   iNES    4         256k   128k V B - 1A2B3C4D ok roms/Game (USA).nes
//
// The columns, one blank between them: the format, one word ("iNES" or
// "NES2"); the mapper (with ".submapper" for NES 2.0); the PRG and CHR sizes
// ("256k", or bytes when not whole KiB); the mirroring (H, V, or 4 for
// four-screen); B for battery RAM; T for a trainer ("-" when not); the CRC32
// of PRG+CHR; the state; and, last, the path as found: its folder as given
// and each name with its bytes as they are on disk. The state is "ok", or
// what the check would offer to mend, comma-separated: "junk", "footer:N" (N
// bytes), "short:N" (the file lacks N bytes of what its header states),
// "database" (the header differs from what the game database says),
// "nstdb-differs" (it differs from what NstDatabase says, which does not
// change a header of its format), then what the data says of the dump:
// "blank:PRG n" / "blank:CHR n" (a bank, or a run "n-m", all 00 or all FF),
// "overdump:PRG" / "overdump:CHR", "chr-in-prg" (dump_health.h).
//
// When the run reads databases that name games and give whole headers
// (nes20db, a DAT), the state begins with what they say: "verified" (a
// headered DAT entry knows the whole file), "ok" (known, and the header is
// the one the databases give), "database" (known, the header differs),
// "nstdb-differs" (only NstDatabase knows it, and it differs from its NES
// 2.0 header), "unknown" (no database knows it); then the check's own mends
// ("junk", "footer:N", "short:N") and the dump's health. The game's name
// then follows the state, in double quotes ("-" when no database names it),
// before the path.
//
// Each row ends with a line end, or with subcommand z with a NUL byte. With
// subcommand j each row is one JSON object instead (JSON Lines): the path,
// the format, every header field, the sizes, the checksums, the states and
// what the game database names the game, when it does. A path that is not
// UTF-8 is in "path" with each byte that is not UTF-8 as U+FFFD, and its
// bytes in "path_bytes" as hex.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gamedb/game_database.h"
#include "identity/image_identity.h"
#include "identity/rom_checksums.h"
#include "identity/rom_identity.h"
#include "ui/command_context.h"

namespace quarvo {

// The state of an image: "ok", or its mends and its health's findings.
std::string imageState(const InesHeader& header, std::uint64_t length, const std::optional<GameRecord>& record,
                       const std::optional<DumpHealth>& health = std::nullopt);

// The state of an image that databases of games and whole headers looked up.
std::string referenceState(const InesHeader& header, std::uint64_t length, const ImageIdentity& identity);

// True for the states of an image that needs nothing ("ok", "verified").
bool isGoodState(std::string_view state);

// One stretch's sums as a row gives them.
struct ListedSums {
  std::uint32_t crc32 = 0;
  std::optional<Sha1Digest> sha1;  // when made
  std::uint64_t bytes = 0;
};

// Everything a row says of one image, from which each of its forms is made.
struct ListedImage {
  const InesHeader& header;
  std::uint64_t length;  // the file's
  std::string state;     // imageState or referenceState
  std::string_view path;  // as found
  ListedSums prgChr;
  ListedSums rom;  // everything after the header
  // The kind of the database that knows the image ("" for none), and the
  // game's name when one names it.
  std::string database;
  std::optional<std::string> game;
  // The row has the game's column (databases that name games were read).
  bool gameColumn = false;
};

// The row in columns, without its end.
std::string listingLine(const ListedImage& image);
// The row as one JSON object on one line, without its end.
std::string listingJson(const ListedImage& image);

// Requires the file's image open and its header decoded. Writes its row to
// standard output (in the form the options ask for); returns kOk when its
// state is good (isGoodState), else kNeedsMending.
Outcome listImage(const CommandContext& context);

}  // namespace quarvo
