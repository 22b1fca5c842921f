#include "identity/dump_health.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "base/block_size.h"
#include "base/number_text.h"

namespace quarvo {
namespace {

// A unit's hash in the manner of a well-known fast 64-bit hash: eight
// lanes, each 8-byte word mixed with a key of its own place in the unit
// and its 32-bit halves multiplied (which the compiler does several at a
// time), the words also added to the neighbouring lane; the lanes folded
// and mixed at the end. Good enough to tell 4 KiB apart; the bytes of every
// match are compared again anyway.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;

constexpr std::size_t kLanes = 8;
constexpr std::size_t kWords = DumpHealthScan::kUnitBytes / 8;

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
constexpr std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  return h ^ (h >> 32);
}

// A key for every word of a unit (splitmix64's sequence).
constexpr std::array<std::uint64_t, kWords> kKeys = [] {
  std::array<std::uint64_t, kWords> keys{};
  std::uint64_t state = kPrime4;
  for (std::uint64_t& key : keys) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    key = z ^ (z >> 31);
  }
  return keys;
}();

// The hash of a sequence of hashes, one more at a time.
constexpr std::uint64_t kFoldStart = kPrime4;
constexpr std::uint64_t fold(std::uint64_t h, std::uint64_t next) {
  return rotl(h ^ (rotl(next * kPrime2, 31) * kPrime1), 27) * kPrime1 + kPrime4;
}

struct UnitSummary {
  std::uint64_t hash;
  bool all00;
  bool allFF;
};

std::uint64_t load64(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// One word into its lane: its 32-bit halves, keyed, multiplied, and its
// neighbour's word added (so a key that zeroes a half loses nothing).
constexpr std::uint64_t mix(std::uint64_t acc, std::uint64_t word, std::uint64_t neighbour, std::uint64_t key) {
  const std::uint64_t keyed = word ^ key;
  return acc + neighbour + (keyed & 0xFFFFFFFFULL) * (keyed >> 32);
}

// Written out lane by lane, so that the eight lanes stay in registers.
UnitSummary summarise(const std::uint8_t* bytes) {
  std::uint64_t a0 = kPrime3, a1 = kPrime1, a2 = kPrime2, a3 = kPrime4;
  std::uint64_t a4 = kPrime2, a5 = kPrime3, a6 = kPrime1, a7 = kPrime4;
  std::uint64_t any = 0;
  std::uint64_t every = ~std::uint64_t{0};
  for (std::size_t word = 0; word < kWords; word += kLanes) {
    const std::uint8_t* p = bytes + word * 8;
    const std::uint64_t* k = kKeys.data() + word;
    const std::uint64_t w0 = load64(p), w1 = load64(p + 8), w2 = load64(p + 16), w3 = load64(p + 24);
    const std::uint64_t w4 = load64(p + 32), w5 = load64(p + 40), w6 = load64(p + 48), w7 = load64(p + 56);
    a0 = mix(a0, w0, w1, k[0]);
    a1 = mix(a1, w1, w0, k[1]);
    a2 = mix(a2, w2, w3, k[2]);
    a3 = mix(a3, w3, w2, k[3]);
    a4 = mix(a4, w4, w5, k[4]);
    a5 = mix(a5, w5, w4, k[5]);
    a6 = mix(a6, w6, w7, k[6]);
    a7 = mix(a7, w7, w6, k[7]);
    any |= (w0 | w1) | (w2 | w3) | (w4 | w5) | (w6 | w7);
    every &= (w0 & w1) & (w2 & w3) & (w4 & w5) & (w6 & w7);
  }
  std::uint64_t h = kPrime1 * DumpHealthScan::kUnitBytes;
  for (std::uint64_t lane : {a0, a1, a2, a3, a4, a5, a6, a7}) h = fold(h, lane);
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
  if (kept < count) out += (out.empty() ? "+" : ", +") + std::to_string(count - kept);
  return out;
}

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
    area.end = std::min(length, bytes > length - area.start ? length : area.start + bytes);
    area.bankUnits = bankBytes / kUnitBytes;
    const bool whole = area.end - area.start == bytes;
    const std::uint64_t half = bytes / 2;
    if (whole && bytes % pageBytes == 0 && bytes / pageBytes >= 2 && half % kUnitBytes == 0) {
      area.halfUnits = half / kUnitBytes;
    }
    return area;
  };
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
  area.bank00 = area.bank00 && s.all00;
  area.bankFF = area.bankFF && s.allFF;
  area.bankHash = fold(area.bankHash, s.hash);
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
    if (lastFound == candidate.chrBank) continue;
    const std::uint64_t prgAt = prgBase_ + candidate.prgWindow * kChrPageSize;
    if (!sameBytes(file, chrBase_ + candidate.chrBank * kChrPageSize, prgAt, kChrPageSize)) continue;
    if (health.chrInPrg.empty()) health.firstRepeatedPrgAt = prgAt;
    health.chrInPrg.add(candidate.chrBank);
    lastFound = candidate.chrBank;
  }
  return health;
}

}  // namespace quarvo
