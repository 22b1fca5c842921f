#include "gamedb/game_database.h"

#include <algorithm>
#include <cctype>

namespace quarvo {

namespace {

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool byCrc32(const GameRecord& a, const GameRecord& b) { return a.crc32 < b.crc32; }

}  // namespace

const char* mirroringName(Mirroring mirroring) {
  switch (mirroring) {
    case Mirroring::kHorizontal: return "horizontal";
    case Mirroring::kVertical: return "vertical";
    case Mirroring::kUnknown: break;
  }
  return "unknown";
}

const char* dumpStatusName(DumpStatus dump) {
  switch (dump) {
    case DumpStatus::kOk: return "ok";
    case DumpStatus::kBad: return "bad";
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

HardwareKind hardwareKindOfSystem(const std::string& system) {
  if (startsWithIgnoringCase(system, "VS-")) return HardwareKind::kVsUnisystem;
  if (startsWithIgnoringCase(system, "Playchoice")) return HardwareKind::kPlayChoice10;
  return HardwareKind::kNormal;
}

std::optional<int> timingOfSystem(const std::string& system) {
  constexpr int kNtsc = 0;
  constexpr int kPal = 1;
  constexpr int kDendy = 3;
  const std::pair<const char*, int> prefixes[] = {
      {"NES-NTSC", kNtsc}, {"Famicom", kNtsc}, {"VS-", kNtsc}, {"Playchoice", kNtsc},
      {"NES-PAL", kPal},   {"Dendy", kDendy},
  };
  for (const auto& [prefix, timing] : prefixes) {
    if (startsWithIgnoringCase(system, prefix)) return timing;
  }
  return std::nullopt;
}

const char* databaseKindName(DatabaseKind kind) {
  switch (kind) {
    case DatabaseKind::kNstDatabase: break;
  }
  return "NstDatabase";
}

GameTable::GameTable(std::vector<GameRecord> records) : records_(std::move(records)) {
  std::stable_sort(records_.begin(), records_.end(), byCrc32);
}

bool GameTable::knowsCrc32(std::uint32_t crc32) const {
  GameRecord key;
  key.crc32 = crc32;
  return std::binary_search(records_.begin(), records_.end(), key, byCrc32);
}

std::optional<GameRecord> GameTable::lookup(std::uint32_t crc32, const Sha1Bytes& sha1) const {
  GameRecord key;
  key.crc32 = crc32;
  const auto [first, last] = std::equal_range(records_.begin(), records_.end(), key, byCrc32);
  const GameRecord* found = nullptr;
  for (auto it = first; it != last; ++it) {
    if (it->sha1 != sha1) continue;
    if (it->dump == DumpStatus::kOk) return *it;
    if (found == nullptr) found = &*it;
  }
  if (found == nullptr) return std::nullopt;
  return *found;
}

}  // namespace quarvo
