#include "identity/image_identity.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "gamedb/database_header.h"
#include "identity/header_differences.h"
#include "identity/rom_identity.h"
#include "image/header_format.h"

namespace quarvo {

namespace {

bool hasSignature(const HeaderBytes& bytes) {
  return std::equal(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
}

// Every stretch of the file the databases may know, and its sums.
class SumPlan {
 public:
  SumPlan(std::uint64_t length, const InesHeader* header, const DatabaseSet& databases) {
    // A file without a header is all data; only a file with one is a headered entry's.
    const std::uint64_t dataStart = header ? kHeaderSize : 0;
    add(Stretch::kRom, dataStart, length, false);
    for (std::uint64_t size : databases.romSizes()) {
      if (dataStart + size < length) add(Stretch::kRom, dataStart, dataStart + size, true);
    }
    if (header == nullptr) {
      // All of it as NstDatabase's PRG+CHR.
      add(Stretch::kPrgChr, 0, length, false);
      return;
    }
    add(Stretch::kFile, 0, length, false);
    for (std::uint64_t size : databases.fileSizes()) {
      if (size < length) add(Stretch::kFile, 0, size, true);
    }
    const ImageLayout layout = header->formatOrDefault().layout(*header);
    add(Stretch::kPrg, layout.prgBase(), layout.chrBase(), false);
    add(Stretch::kChr, layout.chrBase(), layout.chrEnd(), false);
    add(Stretch::kPrgChr, layout.prgBase(), layout.chrEnd(), false);
    // A header that under-states its sizes: the data cut to whole 8 KiB.
    if (length > layout.prgBase()) {
      const std::uint64_t whole8k = (length - layout.prgBase()) / kChecksumCutBytes * kChecksumCutBytes;
      if (layout.prgBase() + whole8k > std::min(length, layout.chrEnd())) {
        add(Stretch::kPrgChr, layout.prgBase(), layout.prgBase() + whole8k, false);
      }
    }
  }

  // The CRC32s of every stretch, in a pass over everything after the header
  // (of a file without one, all of it). A stretch whose CRC32 follows from
  // others' is not summed: the whole file's (and a whole-file cut's) from
  // the header's and the data's, the CHR data's from PRG+CHR's and PRG's.
  void sumCrcs(File& file, BlockObserver* observer, const HeaderBytes* header, std::uint64_t length) {
    std::vector<StretchRequest> requests;
    std::deque<Checksum> helpers;  // data sums only a whole-file cut needs
    std::vector<std::pair<Entry*, const Checksum*>> fromData;
    Entry* prg = find(Stretch::kPrg, 0, false);
    Entry* prgChr = find(Stretch::kPrgChr, 0, false);
    Entry* chr = find(Stretch::kChr, 0, false);
    const bool chrFollows = prg && prgChr && chr && prg->begin == prgChr->begin;
    for (Entry& entry : entries_) {
      if (&entry == chr && chrFollows) continue;
      if (entry.stretch == Stretch::kFile && header && length >= kHeaderSize && entry.end >= kHeaderSize) {
        const Checksum* data = nullptr;
        if (Entry* rom = find(Stretch::kRom, entry.end, true)) {
          data = &rom->sums;
        } else {
          helpers.emplace_back();
          requests.push_back({kHeaderSize, entry.end, &helpers.back(), ChecksumAccumulator::Sums::kCrc32Only});
          data = &helpers.back();
        }
        fromData.emplace_back(&entry, data);
        continue;
      }
      requests.push_back({entry.begin, entry.end, &entry.sums, ChecksumAccumulator::Sums::kCrc32Only});
    }
    sumStretches(file, requests, observer);
    if (chrFollows) {
      const std::uint64_t bytes = prgChr->sums.bytes - prg->sums.bytes;
      chr->sums = Checksum{crc32OfSecond(prgChr->sums.crc32, prg->sums.crc32, bytes), {}, bytes};
    }
    if (!fromData.empty()) {
      ChecksumAccumulator headerSums(ChecksumAccumulator::Sums::kCrc32Only);
      headerSums.add(header->data(), header->size());
      const std::uint32_t headerCrc = headerSums.finish().crc32;
      for (auto& [entry, data] : fromData) {
        entry->sums = Checksum{crc32OfBoth(headerCrc, data->crc32, data->bytes), {}, kHeaderSize + data->bytes};
      }
    }
  }

  // The SHA-1s of the stretches whose CRC32 a database knows.
  // The CRC32s of the first pass stay: only the SHA-1s are made.
  void sumKnownSha1s(File& file, const DatabaseSet& databases) {
    std::vector<StretchRequest> requests;
    std::vector<std::pair<Entry*, std::uint32_t>> crcs;
    for (Entry& entry : entries_) {
      entry.withSha1 = databases.knows(sumOf(entry));
      if (!entry.withSha1) continue;
      requests.push_back({entry.begin, entry.end, &entry.sums, ChecksumAccumulator::Sums::kSha1Only});
      crcs.emplace_back(&entry, entry.sums.crc32);
    }
    if (requests.empty()) return;
    sumStretches(file, requests);
    for (auto& [entry, crc32] : crcs) entry->sums.crc32 = crc32;
  }

  ImageSums sums() const {
    ImageSums out;
    for (const Entry& entry : entries_) {
      const StretchSum sum = sumOf(entry);
      switch (entry.stretch) {
        case Stretch::kPrg: out.prg = sum; break;
        case Stretch::kChr: out.chr = sum; break;
        case Stretch::kPrgChr: out.prgChr.push_back(sum); break;
        case Stretch::kRom: (entry.cut ? out.romCuts.emplace_back() : out.rom) = sum; break;
        case Stretch::kFile: (entry.cut ? out.fileCuts.emplace_back() : out.file) = sum; break;
      }
    }
    return out;
  }

 private:
  struct Entry {
    Stretch stretch;
    std::uint64_t begin;
    std::uint64_t end;
    bool cut;
    Checksum sums{};
    bool withSha1 = false;
  };

  static StretchSum sumOf(const Entry& entry) {
    return {.stretch = entry.stretch,
            .hasSha1 = entry.withSha1,
            .crc32 = entry.sums.crc32,
            .bytes = entry.sums.bytes,
            .sha1 = entry.sums.sha1};
  }

  // The entry of that stretch: with `byEnd`, the one from the header that
  // ends at `end`; else the first.
  Entry* find(Stretch stretch, std::uint64_t end, bool byEnd) {
    for (Entry& entry : entries_) {
      if (entry.stretch != stretch) continue;
      if (!byEnd || (entry.begin == kHeaderSize && entry.end == end)) return &entry;
    }
    return nullptr;
  }

  void add(Stretch stretch, std::uint64_t begin, std::uint64_t end, bool cut) {
    entries_.push_back({stretch, begin, std::max(begin, end), cut});
  }

  std::vector<Entry> entries_;
};

// The game's bytes after the header, as a record gives them.
std::uint64_t dataBytesOf(const GameRecord& record) {
  if (const StretchSum* rom = record.sumOf(Stretch::kRom)) return rom->bytes;
  if (const StretchSum* file = record.sumOf(Stretch::kFile)) return file->bytes > kHeaderSize ? file->bytes - kHeaderSize : 0;
  return record.trainerBytes.value_or(0) + record.prgBytes + record.chrBytes + record.miscBytes;
}

HeaderBytes toHeaderBytes(const DatabaseHeader& given) {
  HeaderBytes bytes{};
  std::copy(given.begin(), given.end(), bytes.begin());
  return bytes;
}

// NstDatabase's facts in the image's own header (cleared of junk: no
// database leaves any), or in an old-format header of the facts alone for a
// file without one.
std::optional<GivenHeader> nstHeader(const DatabaseMatch& match, const InesHeader* header, std::uint64_t length) {
  const GameRecord& record = *match.record;
  GivenHeader given{.database = match.database, .record = match.record};
  if (header == nullptr) {
    // A record of other sizes than the file's cannot be its whole data.
    if (record.prgBytes + record.chrBytes != length) return std::nullopt;
    HeaderBytes blank{};
    std::copy(kInesSignature.begin(), kInesSignature.end(), blank.begin());
    const InesHeader fixed = withDatabaseFields(inesFormat().decode(blank), record);
    const ImageLayout layout = inesFormat().layout(fixed);
    // Sizes the old format cannot hold give no header to add.
    if (layout.prgBytes != record.prgBytes || layout.chrBytes != record.chrBytes) return std::nullopt;
    given.bytes = inesFormat().encode(fixed);
    given.dataBytes = record.prgBytes + record.chrBytes;
    return given;
  }
  const HeaderFormat& format = header->formatOrDefault();
  const InesHeader clean = format.decode(format.withoutJunk(header->bytes));
  given.bytes = format.encode(withDatabaseFields(clean, record));
  const ImageLayout layout = format.layout(*header);
  given.dataBytes = (layout.trainer ? kTrainerSize : 0) + record.prgBytes + record.chrBytes;
  // The facts know nothing of what a NES 2.0 image holds after its CHR data
  // (misc ROMs, an INST-ROM): all of it stays.
  if (&format != &inesFormat() && length > kHeaderSize) given.dataBytes = std::max(given.dataBytes, length - kHeaderSize);
  return given;
}

// The header's trainer as the image's header has it.
void keepTrainer(GivenHeader& given, const InesHeader& header) {
  const bool imageHas = header.formatOrDefault().layout(header).trainer;
  InesHeader fields = decodeGivenHeader(given.bytes);
  if (fields.formatOrDefault().layout(fields).trainer == imageHas) return;
  fields.trainer = imageHas ? 1 : 0;
  given.bytes = fields.formatOrDefault().encode(fields);
  given.dataBytes = imageHas ? given.dataBytes + kTrainerSize
                             : given.dataBytes - std::min<std::uint64_t>(given.dataBytes, kTrainerSize);
}

// The header the databases give: nes20db's, then a DAT's header attribute,
// then the header of a file a headered DAT entry knows whole, then
// NstDatabase's facts.
std::optional<GivenHeader> givenHeader(const Identification& found, const InesHeader* header, std::uint64_t length) {
  for (const DatabaseMatch& match : found.matches) {
    if (match.database->table->kind() != DatabaseKind::kNes20db) continue;
    const auto bytes = nes2HeaderOf(*match.record);
    if (!bytes) continue;
    GivenHeader given{toHeaderBytes(*bytes), match.database, match.record, true, dataBytesOf(*match.record)};
    // Found by PRG and CHR where the header puts them: a trainer the game has
    // not (or lacks one it has) is the dump's, and stays as the header says.
    if (match.by == Stretch::kPrg && header != nullptr) keepTrainer(given, *header);
    return given;
  }
  for (const DatabaseMatch& match : found.matches) {
    const GameRecord* giving = match.givingHeader();
    if (!isDat(match.database->table->kind()) || giving == nullptr) continue;
    return GivenHeader{toHeaderBytes(*giving->header), match.database, giving, true, dataBytesOf(*giving)};
  }
  for (const DatabaseMatch& match : found.matches) {
    if (!isDat(match.database->table->kind()) || match.by != Stretch::kFile || header == nullptr) continue;
    return GivenHeader{header->bytes, match.database, match.record, true, dataBytesOf(*match.record)};
  }
  if (const DatabaseMatch* match = found.of(DatabaseKind::kNstDatabase)) return nstHeader(*match, header, length);
  return std::nullopt;
}

}  // namespace

ImageIdentity identifyImage(RomImage& image, const InesHeader* header, const DatabaseSet& databases,
                            HealthCheck health) {
  ImageIdentity identity;
  identity.headerless = header == nullptr || !hasSignature(header->bytes);
  if (identity.headerless) header = nullptr;
  const std::uint64_t length = image.length();
  SumPlan plan(length, header, databases);
  std::optional<DumpHealthScan> scan;
  if (health == HealthCheck::kScan && header) scan.emplace(header->formatOrDefault().layout(*header), length);
  plan.sumCrcs(image.file(), scan ? &*scan : nullptr, header ? &header->bytes : nullptr, length);
  if (scan) identity.health = scan->finish(image.file());
  if (!databases.knowsAny(plan.sums())) {
    identity.sums = plan.sums();
    return identity;
  }
  plan.sumKnownSha1s(image.file(), databases);
  identity.sums = plan.sums();
  identity.found = databases.identify(identity.sums);
  identity.header = givenHeader(identity.found, header, length);
  return identity;
}

bool hasReferenceDatabases(const DatabaseSet& databases) {
  return std::any_of(databases.databases().begin(), databases.databases().end(),
                     [](const LoadedDatabase& database) { return database.table->kind() != DatabaseKind::kNstDatabase; });
}

}  // namespace quarvo
