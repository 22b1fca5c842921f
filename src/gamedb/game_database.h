#pragma once
// What a game database knows about a ROM image, found by the checksums of its
// PRG and CHR data. A database is read once per run into a GameTable; each
// file format has a reader of its own that fills one (nst_database.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvo {

// A SHA-1 digest as bytes: the same type as Sha1Digest of the checksums.
using Sha1Bytes = std::array<std::uint8_t, 20>;

enum class Mirroring { kUnknown, kHorizontal, kVertical };  // unknown: the mapper decides
enum class DumpStatus { kUnknown, kOk, kBad };
enum class HardwareKind { kNormal, kVsUnisystem, kPlayChoice10 };
// The kind of database a record was read from: which header fields its
// facts may change is the identity's rule (identity/database_rights.h).
enum class DatabaseKind { kNstDatabase };

struct GameRecord {
  std::uint32_t crc32 = 0;  // of PRG + CHR
  Sha1Bytes sha1{};         // of PRG + CHR
  std::string system;       // as the database spells it: "NES-NTSC", "Famicom", "VS-Unisystem", ...
  std::string boardType;    // "NES-TLROM"; empty when the database names none
  std::optional<int> mapper;
  std::uint64_t prgBytes = 0;
  std::uint64_t chrBytes = 0;
  Mirroring mirroring = Mirroring::kUnknown;
  bool battery = false;  // battery-backed RAM on the board
  DumpStatus dump = DumpStatus::kUnknown;
  HardwareKind hardware = HardwareKind::kNormal;
  DatabaseKind source = DatabaseKind::kNstDatabase;
  // The CPU/PPU timing of the system, as a NES 2.0 header holds it (0 NTSC,
  // 1 PAL, 2 multi-region, 3 Dendy); nothing when the database does not say.
  std::optional<int> timing;
  // The RAM on the board in bytes: work RAM and character RAM, without and
  // with a battery; nothing when the database does not say.
  std::optional<std::uint64_t> prgRamBytes;
  std::optional<std::uint64_t> prgNvramBytes;
  std::optional<std::uint64_t> chrRamBytes;
  std::optional<std::uint64_t> chrNvramBytes;

  bool operator==(const GameRecord&) const = default;
};

// "vertical", "horizontal", "unknown"; "ok", "bad", "unknown"; "normal", "VS", "PlayChoice-10".
const char* mirroringName(Mirroring mirroring);
const char* dumpStatusName(DumpStatus dump);
const char* hardwareKindName(HardwareKind hardware);

// The hardware a system name stands for: VS for "VS-Unisystem" (and any
// other "VS-" system), PlayChoice-10 for "Playchoice-10", else normal; case
// does not matter.
HardwareKind hardwareKindOfSystem(const std::string& system);

// The timing of a system name: NTSC for "NES-NTSC", "Famicom" and the Vs.
// and PlayChoice systems, PAL for "NES-PAL" (and its "-A", "-B"), Dendy for
// "Dendy"; nothing for another name. Case does not matter.
std::optional<int> timingOfSystem(const std::string& system);

// "NstDatabase".
const char* databaseKindName(DatabaseKind kind);

class GameDatabase {
 public:
  virtual ~GameDatabase() = default;
  // The record whose CRC32 and SHA-1 both agree with these; among several,
  // the first good dump (dump="ok") in the database's order, else the first.
  virtual std::optional<GameRecord> lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const = 0;
  // True when some record has this CRC32: only then can lookup find one.
  virtual bool knowsCrc32(std::uint32_t crc32) const = 0;
  // How many entries it holds.
  virtual std::size_t size() const = 0;
};

// The records of a database in memory, ordered by CRC32; entries of one
// CRC32 keep the order they were given in. It does not change once made.
class GameTable final : public GameDatabase {
 public:
  explicit GameTable(std::vector<GameRecord> records);
  std::optional<GameRecord> lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const override;
  bool knowsCrc32(std::uint32_t crc32) const override;
  std::size_t size() const override { return records_.size(); }

 private:
  std::vector<GameRecord> records_;
};

// The outcome of reading a database file: the database, or why there is none.
struct DatabaseLoad {
  std::unique_ptr<GameDatabase> database;  // null when there is none
  // Why a database that was named could not be used, as one line that names
  // the file: "/path/NstDatabase.xml: line 3: mismatched tag",
  // "/path/NstDatabase.xml: No such file or directory". Empty when it loaded,
  // and when no database was named at all.
  std::string error;
  // Entries left out because a value in them could not be read (a CRC32 that
  // is not 8 hex digits, a size that is no number, ...), and a line about
  // them that names the file and the first one's line; the rest loaded.
  std::size_t skipped = 0;
  std::string skippedNote;

  bool loaded() const { return database != nullptr; }
};

}  // namespace quarvo
