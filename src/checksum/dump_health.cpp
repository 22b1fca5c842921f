/*
 * Looks for three signs of a bad dump while an image is streamed past: blank banks, an area whose
 * second half repeats its first, and CHR banks that also occur in the PRG data. Blocks go through
 * take, which clips them to the PRG and CHR areas, and feed, which cuts them into units; unit
 * hashes each and folds it into the running bank, half and window. Since folding depends on order,
 * blocks must arrive in file order without gaps or overlaps. Equal hashes are mere candidates
 * until finish reads the file again and compares bytes.
 */
#include "checksum/dump_health.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "base/block_size.h"
#include "base/number_text.h"

namespace quarvo {
namespace {

// The constants and rounds of a well-known 64-bit hash of four lanes: fast
// (four multiplications in flight) and good enough to tell 4 KiB apart; the
// bytes of every match are compared again anyway.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
constexpr std::uint64_t round(std::uint64_t acc, std::uint64_t word) {
  return rotl(acc + word * kPrime2, 31) * kPrime1;
}
constexpr std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  return h ^ (h >> 32);
}
// The hash of a sequence of hashes, one more at a time.
constexpr std::uint64_t kFoldStart = kPrime4;
constexpr std::uint64_t fold(std::uint64_t h, std::uint64_t next) {
  return rotl(h ^ round(0, next), 27) * kPrime1 + kPrime4;
}

struct UnitSummary {
  std::uint64_t hash;
  bool all00;
  bool allFF;
};

// Reads exactly kUnitBytes at `bytes`, 32 at a time, one word to a lane. The same pass settles
// blankness: `any` stays 0 when no bit was set, `every` stays all ones when no bit was clear.
UnitSummary summarise(const std::uint8_t* bytes) {
  std::array<std::uint64_t, 4> lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  std::uint64_t any = 0;
  std::uint64_t every = ~std::uint64_t{0};
  for (std::size_t at = 0; at < DumpHealthScan::kUnitBytes; at += 32) {
    std::array<std::uint64_t, 4> words;
    std::memcpy(words.data(), bytes + at, sizeof words);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      lanes[lane] = round(lanes[lane], words[lane]);
      any |= words[lane];
      every &= words[lane];
    }
  }
  std::uint64_t h = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
  for (std::uint64_t lane : lanes) h = (h ^ round(0, lane)) * kPrime1 + kPrime4;
  return {avalanche(h), any == 0, every == ~std::uint64_t{0}};
}

// True when the `n` bytes at `a` equal those at `b`; stops at the first
// block that differs.
bool sameBytes(File& file, std::uint64_t a, std::uint64_t b, std::uint64_t n) {
  std::vector<std::uint8_t> first(std::min<std::uint64_t>(n, kBlockSize));
  std::vector<std::uint8_t> second(first.size());
  const auto readFully = [&file](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
      const std::size_t part = file.readAt(offset + got, out + got, count - got);
      // The file ended early: the two stretches then count as different, so the match is dropped.
      if (part == 0) return false;
      got += part;
    }
    return true;
  };
  while (n > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(n, first.size()));
    if (!readFully(a, first.data(), piece) || !readFully(b, second.data(), piece)) return false;
    if (std::memcmp(first.data(), second.data(), piece) != 0) return false;
    a += piece;
    b += piece;
    n -= piece;
  }
  return true;
}

}  // namespace

// Banks must come in rising order, or neighbours do not merge: 3, 4, 5, 9 become the runs 3-5 and
// 9. Once kMaxRuns runs are held, a bank that does not extend the last one is counted but not
// listed, so `count` stays exact.
void BankList::add(std::uint64_t bank) {
  ++count;
  if (!runs.empty() && runs.back().last + 1 == bank) {
    runs.back().last = bank;
  } else if (runs.size() < kMaxRuns) {
    runs.push_back({bank, bank});
  }
}

std::string BankList::text() const {
  std::string out;
  std::uint64_t kept = 0;
  for (const BankRange& run : runs) {
    if (!out.empty()) out += ", ";
    out += std::to_string(run.first);
    if (run.last != run.first) out += "-" + std::to_string(run.last);
    kept += run.last - run.first + 1;
  }
  // Banks counted but not listed close the text as a number: runs 3-5 and 9 with a count of 6 give
  // "3-5, 9, +2".
  if (kept < count) out += (out.empty() ? "+" : ", +") + std::to_string(count - kept);
  return out;
}

// Gives each kept run a state of its own, such as "blank:PRG 3-5", where healthLines puts all runs
// of an area on one line. An image without findings gives an empty list.
std::vector<std::string> healthStates(const DumpHealth& health) {
  std::vector<std::string> states;
  const auto blank = [&states](const BankList& banks, const char* area) {
    std::uint64_t kept = 0;
    for (const BankRange& run : banks.runs) {
      std::string state = std::string("blank:") + area + " " + std::to_string(run.first);
      if (run.last != run.first) state += "-" + std::to_string(run.last);
      states.push_back(state);
      kept += run.last - run.first + 1;
    }
    if (kept < banks.count) states.push_back(std::string("blank:") + area + " +" + std::to_string(banks.count - kept));
  };
  blank(health.prg.blankBanks, "PRG");
  blank(health.chr.blankBanks, "CHR");
  if (health.prg.overdump) states.push_back("overdump:PRG");
  if (health.chr.overdump) states.push_back("overdump:CHR");
  if (!health.chrInPrg.empty()) states.push_back("chr-in-prg");
  return states;
}

std::vector<std::string> healthLines(const DumpHealth& health) {
  std::vector<std::string> lines;
  // A long list of banks keeps the line on one row: the explanation goes.
  const auto blankLine = [&lines](const BankList& banks, const char* label, const char* explanation) {
    if (banks.empty()) return;
    const std::string line = label + banks.text();
    // For PRG the label takes 19 characters and the explanation 25, so the explanation stays while
    // the bank list has at most 36.
    lines.push_back(line.size() + std::strlen(explanation) <= 80 ? line + explanation : line);
  };
  blankLine(health.prg.blankBanks, "Blank PRG banks  : ", " (16kB, all 00 or all FF)");
  blankLine(health.chr.blankBanks, "Blank CHR banks  : ", " (8kB, all 00 or all FF)");
  for (const auto& [overdump, area] : {std::pair{health.prg.overdump, "PRG"}, std::pair{health.chr.overdump, "CHR"}}) {
    if (overdump) {
      lines.push_back(std::string("Overdump         : the ") + area + " data's second half repeats its first (-d cuts it)");
    }
  }
  if (!health.chrInPrg.empty()) {
    const std::string at = "file offset " + offsetText(health.firstRepeatedPrgAt);
    lines.push_back(health.chrInPrg.count == 1
                        ? "CHR in PRG       : CHR bank " + health.chrInPrg.text() + " repeats the PRG data at " + at
                        : "CHR in PRG       : CHR banks " + health.chrInPrg.text() +
                              " repeat PRG data, the first at " + offsetText(health.firstRepeatedPrgAt));
  }
  return lines;
}

// One area of the image as the scan sees it.
struct DumpHealthScan::Area {
  std::uint64_t start = 0;
  std::uint64_t end = 0;        // cut at the end of the file
  std::uint64_t bankUnits = 0;  // units in a bank: 4 for PRG, 2 for CHR
  std::uint64_t halfUnits = 0;  // units in half the area; 0: no overdump test
  bool isPrg = false;

  std::vector<std::uint8_t> staged;  // a unit that straddles two blocks
  std::uint64_t units = 0;           // units summarised so far

  // The bank and the PRG window under way.
  bool bank00 = true;
  bool bankFF = true;
  std::uint64_t bankHash = kFoldStart;
  bool window00 = true;
  bool windowFF = true;
  std::uint64_t windowHash = kFoldStart;
  std::uint64_t halves[2] = {kFoldStart, kFoldStart};
  std::uint64_t banks = 0;

  AreaHealth health;
};

DumpHealthScan::DumpHealthScan(const ImageLayout& layout, std::uint64_t length)
    : prgBase_(layout.prgBase()), chrBase_(layout.chrBase()) {
  const auto makeArea = [length](std::uint64_t start, std::uint64_t bytes, std::uint64_t bankBytes,
                                 std::uint64_t pageBytes, bool isPrg) {
    Area area;
    area.isPrg = isPrg;
    area.start = std::min(start, length);
    // Compares with the room left instead of adding first, so a huge `bytes` cannot overflow. An
    // area starting past the end of the file becomes empty.
    area.end = std::min(length, bytes > length - area.start ? length : area.start + bytes);
    area.bankUnits = bankBytes / kUnitBytes;
    const bool whole = area.end - area.start == bytes;
    const std::uint64_t half = bytes / 2;
    // An overdump needs the full area, at least two whole pages and halves that end on a unit: 32
    // KiB of PRG gives halves of 16 KiB, 4 units each. An area cut short by the file keeps
    // halfUnits at 0.
    if (whole && bytes % pageBytes == 0 && bytes / pageBytes >= 2 && half % kUnitBytes == 0) {
      area.halfUnits = half / kUnitBytes;
    }
    area.staged.reserve(kUnitBytes);
    return area;
  };
  // PRG first, CHR second: finish picks them by index, and take relies on it when one block holds
  // the end of PRG and the start of CHR.
  areas_.push_back(makeArea(layout.prgBase(), layout.prgBytes, kPrgPageSize, kPrgPageSize, true));
  areas_.push_back(makeArea(layout.chrBase(), layout.chrBytes, kChrPageSize, kChrPageSize, false));
}

DumpHealthScan::~DumpHealthScan() = default;

void DumpHealthScan::take(std::uint64_t offset, const std::uint8_t* bytes, std::size_t n) {
  const std::uint64_t blockEnd = offset + n;
  for (Area& area : areas_) {
    const std::uint64_t from = std::max(offset, area.start);
    const std::uint64_t to = std::min(blockEnd, area.end);
    if (from < to) feed(area, bytes + (from - offset), static_cast<std::size_t>(to - from));
  }
}

// Hashes whole units where they lie and stages just the remainder. From 5000 bytes with nothing
// staged, 4096 are hashed in place and 904 kept; the next call first adds 3192 to complete that
// unit. What is still staged at the end of the area is never summarised.
void DumpHealthScan::feed(Area& area, const std::uint8_t* bytes, std::size_t n) {
  while (n > 0) {
    if (area.staged.empty() && n >= kUnitBytes) {
      unit(area, bytes);
      bytes += kUnitBytes;
      n -= kUnitBytes;
      continue;
    }
    const std::size_t piece = std::min(n, kUnitBytes - area.staged.size());
    area.staged.insert(area.staged.end(), bytes, bytes + piece);
    bytes += piece;
    n -= piece;
    if (area.staged.size() == kUnitBytes) {
      unit(area, area.staged.data());
      area.staged.clear();
    }
  }
}

void DumpHealthScan::unit(Area& area, const std::uint8_t* bytes) {
  const UnitSummary s = summarise(bytes);
  const std::uint64_t index = area.units++;
  if (area.halfUnits != 0) {
    std::uint64_t& half = area.halves[index < area.halfUnits ? 0 : 1];
    half = fold(half, s.hash);
  }
  // Kept as two flags because a bank of 00 units and FF units mixed is not blank.
  area.bank00 = area.bank00 && s.all00;
  area.bankFF = area.bankFF && s.allFF;
  area.bankHash = fold(area.bankHash, s.hash);
  // `units` already includes this one, so the bank closes on its last unit: index 7 makes 8 units,
  // and 7 / 4 closes PRG bank 1. A partial bank at the end is never reported.
  if (area.units % area.bankUnits == 0) {
    bankDone(area, index / area.bankUnits, area.bank00 || area.bankFF, area.bankHash);
    area.bank00 = area.bankFF = true;
    area.bankHash = kFoldStart;
  }
  if (!area.isPrg) return;
  // The PRG data in 8 KiB windows, the size of a CHR bank.
  constexpr std::uint64_t kWindowUnits = kChrPageSize / kUnitBytes;
  area.window00 = area.window00 && s.all00;
  area.windowFF = area.windowFF && s.allFF;
  // Folded from the same start and over the same number of units as a CHR bank, which makes the
  // two hashes comparable.
  area.windowHash = fold(area.windowHash, s.hash);
  if (area.units % kWindowUnits == 0) {
    prgWindowDone(index / kWindowUnits, area.window00 || area.windowFF, area.windowHash);
    area.window00 = area.windowFF = true;
    area.windowHash = kFoldStart;
  }
}

void DumpHealthScan::bankDone(Area& area, std::uint64_t bank, bool blank, std::uint64_t hash) {
  ++area.banks;
  if (blank) {
    area.health.blankBanks.add(bank);
    return;
  }
  if (area.isPrg) return;
  // Every PRG window is in: the PRG data lies before the CHR data.
  if (!windowsSorted_) {
    // Equal hashes are ordered by index, so the lowest matching window becomes the first candidate
    // of a bank and finish tries it first.
    std::sort(prgWindows_.begin(), prgWindows_.end(),
              [](const Window& a, const Window& b) { return a.hash < b.hash || (a.hash == b.hash && a.index < b.index); });
    windowsSorted_ = true;
  }
  const auto byHash = [](const Window& w, std::uint64_t h) { return w.hash < h; };
  for (auto it = std::lower_bound(prgWindows_.begin(), prgWindows_.end(), hash, byHash);
       it != prgWindows_.end() && it->hash == hash && candidates_.size() < kMaxCandidates; ++it) {
    candidates_.push_back({bank, it->index});
  }
}

void DumpHealthScan::prgWindowDone(std::uint64_t window, bool blank, std::uint64_t hash) {
  if (!blank && prgWindows_.size() < kMaxPrgWindows) prgWindows_.push_back({hash, window});
}

DumpHealth DumpHealthScan::finish(File& file) {
  DumpHealth health;
  for (Area& area : areas_) {
    const bool allBlank = area.banks > 0 && area.health.blankBanks.count == area.banks;
    // Both halves must have been scanned to the end, or their hashes cover different amounts. An
    // entirely blank area repeats itself by nature and is reported as blank, not as an overdump.
    if (area.halfUnits != 0 && area.units == 2 * area.halfUnits && area.halves[0] == area.halves[1] && !allBlank) {
      const std::uint64_t half = area.halfUnits * kUnitBytes;
      area.health.overdump = sameBytes(file, area.start, area.start + half, half);
    }
  }
  health.prg = areas_[0].health;
  health.chr = areas_[1].health;
  // The candidates come bank by bank; a bank counts once, by its first match.
  std::optional<std::uint64_t> lastFound;
  for (const Candidate& candidate : candidates_) {
    // An empty lastFound equals no bank, bank 0 included. After a failed comparison it is
    // unchanged, so the bank's next candidate still gets its turn.
    if (lastFound == candidate.chrBank) continue;
    const std::uint64_t prgAt = prgBase_ + candidate.prgWindow * kChrPageSize;
    if (!sameBytes(file, chrBase_ + candidate.chrBank * kChrPageSize, prgAt, kChrPageSize)) continue;
    // Belongs to the first CHR bank found, which need not have the lowest offset of all matches.
    if (health.chrInPrg.empty()) health.firstRepeatedPrgAt = prgAt;
    health.chrInPrg.add(candidate.chrBank);
    lastFound = candidate.chrBank;
  }
  return health;
}

}  // namespace quarvo
