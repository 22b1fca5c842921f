#pragma once
// The list command: one line per image, for collections and scripts.
//
//   FORMAT  MAPPER  PRG    CHR    M B T CRC32    STATE NAME
//   iNES    4         256k   128k V B - 1A2B3C4D ok GAME.nes
//
// The format (iNES or NES 2.0), the mapper (with ".submapper" for NES 2.0),
// the PRG and CHR sizes ("256k", or bytes when not whole KiB), the
// mirroring (H, V, or 4 for four-screen), B for battery RAM, T for a
// trainer ("-" when not), the CRC32 of PRG+CHR, the state, and the file's
// name as listed. The state is "ok", or what the check would offer to mend,
// comma-separated: "junk", "footer:N" (N bytes), "short:N" (the file lacks N
// bytes of what its header states), "database" (the header differs from what
// the game database says), "nstdb-differs" (it differs from what NstDatabase
// says, which does not change a header of its format), then what the data
// says of the dump: "blank:PRG n" / "blank:CHR n" (a bank, or a run "n-m",
// all 00 or all FF), "overdump:PRG" / "overdump:CHR", "chr-in-prg"
// (dump_health.h).
//
// When the run reads databases that name games and give whole headers
// (nes20db, a DAT), the state begins with what they say: "verified" (a
// headered DAT entry knows the whole file), "ok" (known, and the header is
// the one the databases give), "database" (known, the header differs),
// "nstdb-differs" (only NstDatabase knows it, and it differs from its NES
// 2.0 header), "unknown" (no database knows it); then the check's own mends
// ("junk", "footer:N", "short:N") and the dump's health. The game's name
// follows the state, in double quotes ("-" when no database names it),
// before the file's name.

#include <optional>
#include <string>
#include <string_view>

#include "gamedb/game_database.h"
#include "identity/image_identity.h"
#include "identity/rom_identity.h"
#include "ui/command_context.h"

namespace quarvo {

// The state of an image: "ok", or its mends and its health's findings.
std::string imageState(const InesHeader& header, std::uint64_t length, const std::optional<GameRecord>& record,
                       const std::optional<DumpHealth>& health = std::nullopt);

// The state of an image that databases of games and whole headers looked up.
std::string referenceState(const InesHeader& header, std::uint64_t length, const ImageIdentity& identity);

// The listing line of an image.
std::string listingLine(const InesHeader& header, std::uint64_t length, const RomIdentity& identity,
                        std::string_view name);

// The listing line of an image with its CRC32 of PRG+CHR and its state;
// `name` is what ends the line.
std::string listingLine(const InesHeader& header, std::uint32_t prgChrCrc32, const std::string& state,
                        std::string_view name);

// Requires the file's image open and its header decoded. Prints its line;
// returns kOk when its state is "ok", else kNeedsMending.
Outcome listImage(const CommandContext& context);

}  // namespace quarvo
