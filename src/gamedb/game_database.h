#pragma once
// What a game database knows about a ROM image. A database is read once per
// run into a GameTable: records whose facts are header fields (mapper,
// submapper, mirroring, battery, trainer, console type, timing, RAM sizes,
// Vs. System PPU and hardware, misc ROMs, expansion device), names (the
// game, its category, the dump's state) and the checksums of the stretches
// of an image the database keys the record on. Each file format has a
// reader of its own that fills one (database_kinds.h lists them).

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvo {

// A SHA-1 digest as bytes: the same type as Sha1Digest of the checksums.
using Sha1Bytes = std::array<std::uint8_t, 20>;
// 16 header bytes as a database gives them: the same type as HeaderBytes.
using DatabaseHeader = std::array<std::uint8_t, 16>;

// unknown: the mapper decides. Four-screen and one-screen are what the
// alternative nametable bit (byte 6 bit 3) stands for on most boards; a few
// mappers give it meanings of their own (database_header.h).
enum class Mirroring : std::uint8_t { kUnknown, kHorizontal, kVertical, kFourScreen, kOneScreen };
// verified: a DAT's "verified" dump; ok: a good dump; bad: a bad dump or none.
enum class DumpStatus : std::uint8_t { kUnknown, kOk, kBad, kVerified };
enum class HardwareKind : std::uint8_t { kNormal, kVsUnisystem, kPlayChoice10 };

enum class DatabaseKind { kNstDatabase, kNes20db, kLogiqxDat, kClrmameproDat };

// The stretches of an image that a database sums.
enum class Stretch : std::uint8_t {
  kPrgChr,  // the PRG and CHR data (NstDatabase)
  kPrg,     // the PRG data alone (nes20db)
  kChr,     // the CHR data alone (nes20db)
  kRom,     // everything after the 16-byte header: trainer, PRG, CHR, misc ROMs
            // (nes20db's rom, a headerless DAT entry)
  kFile,    // the whole file, header included (a headered DAT entry)
};

// The sums of one stretch as a database gives them.
struct StretchSum {
  Stretch stretch = Stretch::kRom;
  bool hasSha1 = false;   // some DAT entries give a CRC32 alone
  std::uint32_t crc32 = 0;
  std::uint64_t bytes = 0;
  Sha1Bytes sha1{};

  bool operator==(const StretchSum&) const = default;
};

struct GameRecord {
  // NstDatabase's key: PRG + CHR (zero for the other kinds; see sums).
  std::uint32_t crc32 = 0;
  Sha1Bytes sha1{};
  std::string system;     // as NstDatabase spells it: "NES-NTSC", "Famicom", "VS-Unisystem", ...
  std::string boardType;  // "NES-TLROM"; empty when the database names none
  std::optional<int> mapper;
  std::uint64_t prgBytes = 0;
  std::uint64_t chrBytes = 0;
  Mirroring mirroring = Mirroring::kUnknown;
  bool battery = false;  // battery-backed RAM (or other memory kept) on the board
  DumpStatus dump = DumpStatus::kUnknown;
  HardwareKind hardware = HardwareKind::kNormal;
  // The kind of database the record was read from (GameTable stamps it):
  // which header fields its facts may change is the identity's rule
  // (identity/database_rights.h).
  DatabaseKind source = DatabaseKind::kNstDatabase;

  // The game as the database names it ("Super Mario Bros. (World)"), and
  // where it files it ("Licensed Japan"); empty when it names none.
  std::string name;
  std::string category;
  // The stretches the record is found by.
  std::vector<StretchSum> sums;

  // Facts only some databases state; nothing where the record says nothing.
  // Small numbers in small fields: the tables hold tens of thousands.
  std::optional<std::uint8_t> submapper;
  // 0 NES/Famicom, 1 Vs. System, 2 PlayChoice-10, 3 and up the extended
  // console type of that number (3 a famiclone with decimal mode, ...).
  std::optional<std::uint8_t> consoleType;
  std::optional<std::uint8_t> timing;      // 0 NTSC, 1 PAL, 2 multi-region, 3 Dendy
  std::optional<std::uint8_t> vsPpu;       // the Vs. System's PPU, 0-15
  std::optional<std::uint8_t> vsHardware;  // the Vs. System's hardware, 0-15
  std::optional<std::uint8_t> miscRoms;    // how many miscellaneous ROMs follow CHR
  std::optional<std::uint8_t> expansion;   // the default expansion device, 0-63
  std::optional<std::uint32_t> trainerBytes;  // 0: no trainer
  // RAM in bytes (0: none).
  std::optional<std::uint32_t> prgRamBytes;
  std::optional<std::uint32_t> prgNvramBytes;
  std::optional<std::uint32_t> chrRamBytes;
  std::optional<std::uint32_t> chrNvramBytes;
  std::uint32_t miscBytes = 0;  // the misc ROMs' bytes
  // The header a headered DAT gives the image (its header attribute).
  std::optional<DatabaseHeader> header;

  // The record's sums of `stretch`, or nullptr when it has none.
  const StretchSum* sumOf(Stretch stretch) const;

  bool operator==(const GameRecord&) const = default;
};

// "vertical", "horizontal", "four-screen", "one-screen", "unknown";
// "ok", "bad", "verified", "unknown"; "normal", "VS", "PlayChoice-10".
const char* mirroringName(Mirroring mirroring);
const char* dumpStatusName(DumpStatus dump);
const char* hardwareKindName(HardwareKind hardware);
// "NstDatabase", "nes20db", "Logiqx DAT", "clrmamepro DAT".
const char* databaseKindName(DatabaseKind kind);
// True for the two forms of DAT file, which name games and know dumps.
constexpr bool isDat(DatabaseKind kind) {
  return kind == DatabaseKind::kLogiqxDat || kind == DatabaseKind::kClrmameproDat;
}
// "PRG+CHR", "PRG", "CHR", "ROM" (everything after the header), "file".
const char* stretchName(Stretch stretch);

// The hardware a system name stands for: VS for "VS-Unisystem" (and any
// other "VS-" system), PlayChoice-10 for "Playchoice-10", else normal; case
// does not matter.
HardwareKind hardwareKindOfSystem(const std::string& system);

// What the commands ask of the databases of a run: the NstDatabase key,
// PRG + CHR. A set of databases (database_set.h) answers it too.
class GameDatabase {
 public:
  virtual ~GameDatabase() = default;
  // The record whose PRG+CHR CRC32 and SHA-1 both agree with these; among
  // several, the first good dump (dump="ok") in the database's order, else
  // the first.
  virtual std::optional<GameRecord> lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const = 0;
  // True when some record has this PRG+CHR CRC32: only then can lookup find one.
  virtual bool knowsCrc32(std::uint32_t crc32) const = 0;
  // How many entries it holds.
  virtual std::size_t size() const = 0;
};

// The records of one database file in memory, in the file's order, with an
// index of every stretch sum by CRC32. It does not change once made. The
// records are kept in a deque: a file's records grow without ever being
// moved, so reading takes no more memory than the records themselves.
class GameTable final : public GameDatabase {
 public:
  // `edition`: the file's date or version ("2020-09-27"), empty when it has none.
  explicit GameTable(std::deque<GameRecord> records, DatabaseKind kind = DatabaseKind::kNstDatabase,
                     std::string edition = {});
  std::optional<GameRecord> lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const override;
  bool knowsCrc32(std::uint32_t crc32) const override;
  std::size_t size() const override { return records_.size(); }

  DatabaseKind kind() const { return kind_; }
  const std::string& edition() const { return edition_; }
  const std::deque<GameRecord>& records() const { return records_; }

  // True when some record's sum of `stretch` has this CRC32.
  bool knowsCrc32(Stretch stretch, std::uint32_t crc32) const;
  // The records whose sum of `stretch` has this CRC32, in the file's order.
  std::vector<const GameRecord*> withCrc32(Stretch stretch, std::uint32_t crc32) const;
  // The record whose sum of `stretch` agrees with `sum`: the CRC32, the size
  // (where the record gives one) and the SHA-1 (where both give one; a sum
  // without a SHA-1 is then no match for a record that has one). Among
  // several, one whose SHA-1 agrees before one known by its CRC32 alone,
  // then the first good or verified dump, else the first. nullptr when none
  // agrees.
  const GameRecord* find(Stretch stretch, const StretchSum& sum) const;
  // The record whose PRG and CHR sums both agree with these, as find()
  // takes them; a record without CHR agrees with an image without any.
  const GameRecord* findPair(const StretchSum& prg, const StretchSum& chr) const;
  // The distinct sizes of the `stretch` sums the records give, smallest first.
  const std::vector<std::uint64_t>& sizesOf(Stretch stretch) const;

 private:
  struct Key {
    std::uint32_t crc32;
    Stretch stretch;
    std::uint32_t record;
    bool operator<(const Key& other) const;
  };
  std::pair<std::vector<Key>::const_iterator, std::vector<Key>::const_iterator> keysOf(Stretch stretch,
                                                                                       std::uint32_t crc32) const;

  std::deque<GameRecord> records_;
  DatabaseKind kind_;
  std::string edition_;
  std::vector<Key> keys_;
  std::array<std::vector<std::uint64_t>, 5> sizes_;
};

// The outcome of reading a database file: the database, or why there is none.
struct DatabaseLoad {
  std::unique_ptr<GameDatabase> database;  // null when there is none
  // Why a database that was named could not be used, as one line that names
  // the file: "/path/NstDatabase.xml: line 3: mismatched tag",
  // "/path/NstDatabase.xml: No such file or directory". Empty when it loaded,
  // and when no database was named at all. Several files give a line each.
  std::string error;
  // Entries left out because a value in them could not be read (a CRC32 that
  // is not 8 hex digits, a size that is no number, ...), and a line about
  // them that names the file and the first one's line; the rest loaded.
  std::size_t skipped = 0;
  std::string skippedNote;

  bool loaded() const { return database != nullptr; }
};

}  // namespace quarvo
