/*
 * Puts an image's sums to every loaded database and gathers at most one match from each, in load
 * order. add() takes a loaded table in and merges its sizes into the set's lists. identify() runs
 * matchIn() on each database, and the Identification methods then choose among the matches by
 * kind, the earlier database winning within a kind. Matches point into the set, so it has to
 * outlive them.
 */
#include "gamedb/database_set.h"

#include <algorithm>

namespace quarvo {

namespace {

// Both lists must be sorted, as set_union() requires. A size in both is kept once: {16, 32} and
// {32, 64} give {16, 32, 64}.
void merge(std::vector<std::uint64_t>& into, const std::vector<std::uint64_t>& sizes) {
  std::vector<std::uint64_t> merged;
  merged.reserve(into.size() + sizes.size());
  std::set_union(into.begin(), into.end(), sizes.begin(), sizes.end(), std::back_inserter(merged));
  into.swap(merged);
}

// A record of the table that gives a header and whose data agrees with
// the stretch the match was found by.
const GameRecord* headerGiver(const GameTable& table, const StretchSum& data) {
  for (const GameRecord* record : table.withCrc32(Stretch::kRom, data.crc32)) {
    const StretchSum* own = record->sumOf(Stretch::kRom);
    // The table is asked by CRC32 alone, so the length is compared here to pass over a record of
    // other data with the same CRC32.
    if (record->header && own != nullptr && own->bytes == data.bytes) return record;
  }
  return nullptr;
}

std::optional<DatabaseMatch> matchBy(const LoadedDatabase& database, const ImageSums& sums);

// How one database finds the image (matchBy), and which of its records gives
// the image's data a header.
std::optional<DatabaseMatch> matchIn(const LoadedDatabase& database, const ImageSums& sums) {
  auto match = matchBy(database, sums);
  if (match && match->by == Stretch::kRom && !match->record->header) {
    // A cut match covers only the beginning of the data, so its own sum is needed rather than that
    // of the whole ROM. The match took its length from that cut, which is how it is found again.
    const StretchSum& data = match->cut ? *std::find_if(sums.romCuts.begin(), sums.romCuts.end(),
                                                        [&](const StretchSum& s) { return s.bytes == match->bytes; })
                                        : sums.rom;
    match->headerRecord = headerGiver(*database.table, data);
  }
  return match;
}

// How one database finds the image: whole stretches first, then the ones
// cut short (the longest first), then PRG and CHR as a pair.
std::optional<DatabaseMatch> matchBy(const LoadedDatabase& database, const ImageSums& sums) {
  const GameTable& table = *database.table;
  const auto tryOne = [&](const StretchSum& sum, bool cut) -> std::optional<DatabaseMatch> {
    const GameRecord* record = table.find(sum.stretch, sum);
    if (record == nullptr) return std::nullopt;
    return DatabaseMatch{&database, record, sum.stretch, sum.bytes, cut};
  };
  for (const StretchSum* sum : {&sums.file, &sums.rom}) {
    if (sum->bytes == 0) continue;  // not summed: a file without a header has no whole-file key
    if (auto match = tryOne(*sum, false)) return match;
  }
  for (const StretchSum& sum : sums.prgChr) {
    if (auto match = tryOne(sum, false)) return match;
  }
  for (const auto* cuts : {&sums.romCuts, &sums.fileCuts}) {
    // Walking backwards tries the longest cut first only while the lists run from shortest to
    // longest.
    for (auto it = cuts->rbegin(); it != cuts->rend(); ++it) {
      if (auto match = tryOne(*it, true)) return match;
    }
  }
  if (sums.prg.bytes == 0) return std::nullopt;  // no header: no PRG to go by
  // The pair is reported under kPrg with both lengths added: 32768 bytes of PRG and 8192 of CHR
  // give 40960.
  if (const GameRecord* record = table.findPair(sums.prg, sums.chr)) {
    return DatabaseMatch{&database, record, Stretch::kPrg, sums.prg.bytes + sums.chr.bytes, false};
  }
  return std::nullopt;
}

bool knowsAnyIn(const GameTable& table, const ImageSums& sums) {
  // Only the CRC32 is compared, so a yes here does not promise that identify() finds a match.
  const auto knows = [&](const StretchSum& sum) { return table.knowsCrc32(sum.stretch, sum.crc32); };
  if (knows(sums.prg) || knows(sums.rom) || knows(sums.file)) return true;
  for (const auto* list : {&sums.prgChr, &sums.romCuts, &sums.fileCuts}) {
    if (std::any_of(list->begin(), list->end(), knows)) return true;
  }
  return false;
}

}  // namespace

const DatabaseMatch* Identification::of(DatabaseKind kind) const {
  for (const DatabaseMatch& match : matches) {
    if (match.database->table->kind() == kind) return &match;
  }
  return nullptr;
}

const DatabaseMatch* Identification::named() const {
  // Two passes, so that a DAT's name wins over one from another kind of database even when that
  // database was loaded earlier.
  for (const DatabaseMatch& match : matches) {
    if (isDat(match.database->table->kind()) && !match.record->name.empty()) return &match;
  }
  for (const DatabaseMatch& match : matches) {
    if (!match.record->name.empty()) return &match;
  }
  return nullptr;
}

const DatabaseMatch* Identification::headerSource() const {
  // The order of preference is nes20db, then the first DAT match that gives a header, then
  // NstDatabase; nullptr when none of them matched.
  if (const DatabaseMatch* match = of(DatabaseKind::kNes20db)) return match;
  for (const DatabaseMatch& match : matches) {
    if (isDat(match.database->table->kind()) && match.givingHeader()) return &match;
  }
  return of(DatabaseKind::kNstDatabase);
}

bool Identification::verified() const {
  // A match on the data after the header says nothing of the header's own bytes, and a cut one
  // leaves the file's end out, so neither counts.
  return std::any_of(matches.begin(), matches.end(), [](const DatabaseMatch& match) {
    return isDat(match.database->table->kind()) && match.by == Stretch::kFile && !match.cut;
  });
}

void DatabaseSet::add(const std::string& path, DatabaseLoad load) {
  auto* table = dynamic_cast<GameTable*>(load.database.get());
  if (table == nullptr) {
    failures_.push_back({path, load.error.empty() ? path + ": not read" : load.error});
    return;
  }
  // Ownership passes to the GameTable pointer made below; without the release, both pointers would
  // delete the table.
  load.database.release();
  LoadedDatabase loaded{path, std::unique_ptr<GameTable>(table), load.skipped, std::move(load.skippedNote)};
  // The sizes are merged before `loaded` is moved from.
  merge(romSizes_, loaded.table->sizesOf(Stretch::kRom));
  merge(fileSizes_, loaded.table->sizesOf(Stretch::kFile));
  databases_.push_back(std::move(loaded));
}

std::optional<GameRecord> DatabaseSet::lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const {
  // The first database in load order that has a record answers, and later ones are not asked.
  for (const LoadedDatabase& database : databases_) {
    if (auto record = database.table->lookup(crc32, sha1)) return record;
  }
  return std::nullopt;
}

bool DatabaseSet::knowsCrc32(std::uint32_t crc32) const {
  return std::any_of(databases_.begin(), databases_.end(),
                     [crc32](const LoadedDatabase& database) { return database.table->knowsCrc32(crc32); });
}

std::size_t DatabaseSet::size() const {
  std::size_t count = 0;
  for (const LoadedDatabase& database : databases_) count += database.table->size();
  return count;
}

bool DatabaseSet::knowsAny(const ImageSums& sums) const {
  return std::any_of(databases_.begin(), databases_.end(),
                     [&sums](const LoadedDatabase& database) { return knowsAnyIn(*database.table, sums); });
}

bool DatabaseSet::knows(const StretchSum& sum) const {
  return std::any_of(databases_.begin(), databases_.end(), [&sum](const LoadedDatabase& database) {
    return database.table->knowsCrc32(sum.stretch, sum.crc32);
  });
}

Identification DatabaseSet::identify(const ImageSums& sums) const {
  Identification identification;
  for (const LoadedDatabase& database : databases_) {
    if (auto match = matchIn(database, sums)) identification.matches.push_back(*match);
  }
  return identification;
}

}  // namespace quarvo
