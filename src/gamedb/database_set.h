#pragma once
// The databases of a run, in the order they were read, with the ones that
// could not be read; and what they know, together, of one image.
//
// Each database finds an image by the stretches its records are summed
// over (an NstDatabase by PRG+CHR, nes20db by everything after the header
// and by PRG and CHR, a DAT by the whole file or everything after the
// header). An image with bytes after the game (a footer, an overdump) is
// found too: the data after the header is also summed at every size the
// databases know for it, and so is the whole file.
//
// When several databases know an image, the game's name comes from a DAT
// (then nes20db); the header's facts from nes20db, then from a headered
// DAT's header attribute, then from an NstDatabase.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedb/game_database.h"

namespace quarvo {

struct LoadedDatabase {
  std::string path;
  std::unique_ptr<GameTable> table;
  // Entries left out, and the line about them (DatabaseLoad::skippedNote).
  std::size_t skipped = 0;
  std::string skippedNote;
};

struct DatabaseFailure {
  std::string path;
  std::string line;  // the reason, naming the file (DatabaseLoad::error)
};

// The sums of an image, as the databases are asked. A sum without its
// SHA-1 finds only records that give none; so a first pass of CRC32s alone
// says (knowsAny) whether the SHA-1s are worth making.
struct ImageSums {
  // The PRG and CHR data by the header's layout, and keys to try for
  // PRG+CHR after the first (the data cut to whole 8 KiB, say).
  StretchSum prg{.stretch = Stretch::kPrg};
  StretchSum chr{.stretch = Stretch::kChr};
  std::vector<StretchSum> prgChr;
  // Everything after the header (of a file without one: all of it), and the
  // whole file.
  StretchSum rom{.stretch = Stretch::kRom};
  StretchSum file{.stretch = Stretch::kFile};
  // The same stretches summed only up to shorter sizes (romSizes, fileSizes).
  std::vector<StretchSum> romCuts;
  std::vector<StretchSum> fileCuts;
};

// A database that knows the image, and how it found it.
struct DatabaseMatch {
  const LoadedDatabase* database = nullptr;
  const GameRecord* record = nullptr;
  Stretch by = Stretch::kRom;  // kPrg: by the PRG and CHR sums as a pair
  std::uint64_t bytes = 0;     // how many bytes the matching stretch held
  bool cut = false;            // found by a stretch cut short: more bytes follow
  // A record of the same database with the same data that gives a header
  // (a DAT's headered entry of the game the match is the headerless one
  // of); nullptr when there is none or the match gives one itself.
  const GameRecord* headerRecord = nullptr;

  // The record whose header attribute the match gives, or nullptr.
  const GameRecord* givingHeader() const {
    if (record->header) return record;
    return headerRecord;
  }
};

struct Identification {
  // One for each database that knows the image, in the order they were read.
  std::vector<DatabaseMatch> matches;

  // The match whose record names the game: a DAT's, else nes20db's; nullptr
  // when none names it.
  const DatabaseMatch* named() const;
  // The match whose facts the header should have: nes20db's, else a DAT
  // entry's with a header attribute, else an NstDatabase's; nullptr when
  // none knows the image.
  const DatabaseMatch* headerSource() const;
  // A headered DAT entry agrees with the whole file: its header and data
  // are the ones the DAT has.
  bool verified() const;
  // The match of a database of this kind, or nullptr.
  const DatabaseMatch* of(DatabaseKind kind) const;
};

class DatabaseSet final : public GameDatabase {
 public:
  DatabaseSet() = default;
  DatabaseSet(DatabaseSet&&) = default;
  DatabaseSet& operator=(DatabaseSet&&) = default;

  // Adds the outcome of reading the file at `path`: a database, or a failure.
  void add(const std::string& path, DatabaseLoad load);

  const std::vector<LoadedDatabase>& databases() const { return databases_; }
  const std::vector<DatabaseFailure>& failures() const { return failures_; }
  bool empty() const { return databases_.empty(); }

  // The first database's answer that has one (NstDatabase's key).
  std::optional<GameRecord> lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const override;
  bool knowsCrc32(std::uint32_t crc32) const override;
  // Entries in all of them.
  std::size_t size() const override;

  // The sizes the databases know for everything after the header, and for
  // the whole file, smallest first, each once.
  const std::vector<std::uint64_t>& romSizes() const { return romSizes_; }
  const std::vector<std::uint64_t>& fileSizes() const { return fileSizes_; }

  // True when some database has a record with one of these CRC32s.
  bool knowsAny(const ImageSums& sums) const;
  // True when some database has a record whose sum of the stretch has this CRC32.
  bool knows(const StretchSum& sum) const;
  // What the databases know of the image.
  Identification identify(const ImageSums& sums) const;

 private:
  std::vector<LoadedDatabase> databases_;
  std::vector<DatabaseFailure> failures_;
  std::vector<std::uint64_t> romSizes_;
  std::vector<std::uint64_t> fileSizes_;
};

}  // namespace quarvo
