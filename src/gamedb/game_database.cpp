/*
 * Indexes the records of one database by their checksums and picks the record that fits an image
 * best. The constructor flattens the sums of all records into one sorted list of keys, so a search
 * is a binary search by stretch and CRC32, followed by a comparison of the full sums. Keys name
 * records by index, while the searches hand out pointers into the table's own records, which are
 * valid only as long as the table lives. The small functions beside it turn enum values into words
 * and system names into hardware kinds.
 */
#include "gamedb/game_database.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "base/text.h"

namespace quarvo {

namespace {

bool isGoodDump(DumpStatus dump) { return dump == DumpStatus::kOk || dump == DumpStatus::kVerified; }

// Whether a record's sum of a stretch agrees with the image's.
bool agrees(const StretchSum& record, const StretchSum& image) {
  if (record.crc32 != image.crc32) return false;
  // A size of 0 stands for "not given", so sizes count only when both sides have one.
  if (record.bytes != 0 && image.bytes != 0 && record.bytes != image.bytes) return false;
  // The rule is one-sided: a record with a SHA-1 needs the image's, but a record without one is
  // content with the CRC32 and size.
  if (record.hasSha1) return image.hasSha1 && record.sha1 == image.sha1;
  return true;
}

}  // namespace

// Gives the first sum of that stretch; the pointer leads into sums and is invalid once that vector
// grows.
const StretchSum* GameRecord::sumOf(Stretch stretch) const {
  for (const StretchSum& sum : sums) {
    if (sum.stretch == stretch) return &sum;
  }
  return nullptr;
}

const char* mirroringName(Mirroring mirroring) {
  switch (mirroring) {
    case Mirroring::kHorizontal: return "horizontal";
    case Mirroring::kVertical: return "vertical";
    case Mirroring::kFourScreen: return "four-screen";
    case Mirroring::kOneScreen: return "one-screen";
    case Mirroring::kUnknown: break;
  }
  return "unknown";
}

const char* dumpStatusName(DumpStatus dump) {
  switch (dump) {
    case DumpStatus::kOk: return "ok";
    case DumpStatus::kBad: return "bad";
    case DumpStatus::kVerified: return "verified";
    case DumpStatus::kUnknown: break;
  }
  return "unknown";
}

const char* hardwareKindName(HardwareKind hardware) {
  switch (hardware) {
    case HardwareKind::kVsUnisystem: return "VS";
    case HardwareKind::kPlayChoice10: return "PlayChoice-10";
    case HardwareKind::kNormal: break;
  }
  return "normal";
}

const char* stretchName(Stretch stretch) {
  switch (stretch) {
    case Stretch::kPrgChr: return "PRG+CHR";
    case Stretch::kPrg: return "PRG";
    case Stretch::kChr: return "CHR";
    case Stretch::kFile: return "file";
    case Stretch::kRom: break;
  }
  return "ROM";
}

HardwareKind hardwareKindOfSystem(const std::string& system) {
  if (startsWithIgnoringCase(system, "VS-")) return HardwareKind::kVsUnisystem;
  if (startsWithIgnoringCase(system, "Playchoice")) return HardwareKind::kPlayChoice10;
  return HardwareKind::kNormal;
}

// The record index is left out on purpose: keys of one stretch and CRC32 compare equal, so keysOf
// finds them as one run whatever index its probe carries.
bool GameTable::Key::operator<(const Key& other) const {
  return std::tie(stretch, crc32) < std::tie(other.stretch, other.crc32);
}

GameTable::GameTable(std::deque<GameRecord> records, DatabaseKind kind, std::string edition)
    : records_(std::move(records)), kind_(kind), edition_(std::move(edition)) {
  for (GameRecord& record : records_) record.source = kind_;
  std::size_t count = 0;
  for (const GameRecord& record : records_) count += record.sums.size();
  // Counted beforehand so that the key list is allocated once, at its final size.
  keys_.reserve(count);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    for (const StretchSum& sum : records_[i].sums) {
      keys_.push_back({sum.crc32, sum.stretch, static_cast<std::uint32_t>(i)});
      // The enum's value is the index, so sizes_ needs a slot for each Stretch; a size of 0 is no
      // known size and is left out.
      if (sum.bytes != 0) sizes_[static_cast<std::size_t>(sum.stretch)].push_back(sum.bytes);
    }
  }
  // Stable: the keys of one CRC32 keep the file's order.
  std::stable_sort(keys_.begin(), keys_.end());
  for (auto& sizes : sizes_) {
    // Sorted first because unique drops only neighbours: 40960, 24576, 40960 becomes 24576, 40960.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    sizes.shrink_to_fit();
  }
}

std::pair<std::vector<GameTable::Key>::const_iterator, std::vector<GameTable::Key>::const_iterator>
GameTable::keysOf(Stretch stretch, std::uint32_t crc32) const {
  return std::equal_range(keys_.begin(), keys_.end(), Key{crc32, stretch, 0});
}

bool GameTable::knowsCrc32(Stretch stretch, std::uint32_t crc32) const {
  const auto [first, last] = keysOf(stretch, crc32);
  return first != last;
}

bool GameTable::knowsCrc32(std::uint32_t crc32) const { return knowsCrc32(Stretch::kPrgChr, crc32); }

std::vector<const GameRecord*> GameTable::withCrc32(Stretch stretch, std::uint32_t crc32) const {
  std::vector<const GameRecord*> found;
  const auto [first, last] = keysOf(stretch, crc32);
  for (auto it = first; it != last; ++it) found.push_back(&records_[it->record]);
  return found;
}

const GameRecord* GameTable::find(Stretch stretch, const StretchSum& sum) const {
  // The best: a SHA-1 that agrees, then a good dump, then the file's order.
  const GameRecord* found = nullptr;
  int foundRank = 0;
  const auto [first, last] = keysOf(stretch, sum.crc32);
  for (auto it = first; it != last; ++it) {
    const GameRecord& record = records_[it->record];
    // The key proves only the CRC32, so the full sum is compared here. As sumOf gives the first
    // sum of a stretch, a record should hold just one of each.
    const StretchSum* own = record.sumOf(stretch);
    if (own == nullptr || !agrees(*own, sum)) continue;
    // Ranks run from 1 to 4, and a SHA-1 outweighs a good dump: a bad dump with an agreeing SHA-1
    // gets 3, a good dump known by CRC32 alone gets 2.
    const int rank = 1 + (own->hasSha1 ? 2 : 0) + (isGoodDump(record.dump) ? 1 : 0);
    // Strictly greater, so the earlier record wins among equals.
    if (rank > foundRank) {
      found = &record;
      foundRank = rank;
    }
  }
  return found;
}

const GameRecord* GameTable::findPair(const StretchSum& prg, const StretchSum& chr) const {
  const GameRecord* found = nullptr;
  // Only the PRG sum goes through the index; the CHR sum is then checked on each candidate.
  const auto [first, last] = keysOf(Stretch::kPrg, prg.crc32);
  for (auto it = first; it != last; ++it) {
    const GameRecord& record = records_[it->record];
    const StretchSum* ownPrg = record.sumOf(Stretch::kPrg);
    if (ownPrg == nullptr || !agrees(*ownPrg, prg)) continue;
    const StretchSum* ownChr = record.sumOf(Stretch::kChr);
    // A record without a CHR sum fits only an image with 0 bytes of CHR; 8192 bytes of it rule the
    // record out.
    if (ownChr != nullptr ? !agrees(*ownChr, chr) : chr.bytes != 0) continue;
    // The first good dump ends the search; the first agreeing record of another state is kept as
    // the fallback.
    if (isGoodDump(record.dump)) return &record;
    if (found == nullptr) found = &record;
  }
  return found;
}

std::optional<GameRecord> GameTable::lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const {
  // The size stays 0, so it is not compared.
  StretchSum sum{.stretch = Stretch::kPrgChr, .hasSha1 = true, .crc32 = crc32, .sha1 = sha1};
  const GameRecord* found = find(Stretch::kPrgChr, sum);
  if (found == nullptr) return std::nullopt;
  return *found;
}

const std::vector<std::uint64_t>& GameTable::sizesOf(Stretch stretch) const {
  return sizes_[static_cast<std::size_t>(stretch)];
}

}  // namespace quarvo
