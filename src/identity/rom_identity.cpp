#include "identity/rom_identity.h"

#include "base/number_text.h"
#include "image/header_format.h"

namespace quarvo {
namespace {

const char* yesNo(bool value) { return value ? "Yes" : "No"; }
const char* mirroringText(bool vertical) { return vertical ? "Vertical" : "Horizontal"; }

// The console types 0-2 are the database's kinds; an extended console is none of them.
HardwareKind hardwareOf(const InesHeader& h) {
  if (h.hardwareType == console_type::kVsSystem) return HardwareKind::kVsUnisystem;
  if (h.hardwareType == console_type::kPlayChoice) return HardwareKind::kPlayChoice10;
  return HardwareKind::kNormal;
}

int consoleTypeOf(HardwareKind kind) {
  switch (kind) {
    case HardwareKind::kVsUnisystem: return console_type::kVsSystem;
    case HardwareKind::kPlayChoice10: return console_type::kPlayChoice;
    case HardwareKind::kNormal: break;
  }
  return console_type::kNes;
}

// Whether the header's format can say that the game runs on this hardware.
bool canHoldHardware(const InesHeader& h, HardwareKind kind) {
  return consoleTypeOf(kind) <= largestValue(h.formatOrDefault(), FieldId::kConsoleType).value_or(0);
}

const char* hardwareText(HardwareKind kind) {
  switch (kind) {
    case HardwareKind::kVsUnisystem: return "VS Unisystem";
    case HardwareKind::kPlayChoice10: return "PlayChoice-10";
    case HardwareKind::kNormal: break;
  }
  return "Normal NES";
}

// The largest mapper number the header's format can hold.
int largestMapper(const HeaderFormat& format) { return largestValue(format, FieldId::kMapper).value_or(0); }

// "32kB", as the ROM lines show sizes.
std::string areaText(std::uint64_t bytes) { return sizeText(bytes, "kB", " Bytes"); }

// The page count the header gets for `bytes`, when it can hold it.
std::optional<int> pagesFor(std::uint64_t bytes, std::uint64_t pageSize, int largest) {
  if (bytes % pageSize != 0 || bytes / pageSize > static_cast<std::uint64_t>(largest)) return std::nullopt;
  return static_cast<int>(bytes / pageSize);
}

// The shift count of a RAM size field for `bytes`: 0 for none, n for 64 << n.
std::optional<int> ramShiftFor(std::uint64_t bytes) {
  if (bytes == 0) return 0;
  for (int shift = 1; shift <= 15; ++shift) {
    if ((std::uint64_t{64} << shift) == bytes) return shift;
  }
  return std::nullopt;
}

// The facts a database states in fields that only some formats have: the
// field, and the record's value for it (a value the field can hold, or the
// text of one it cannot).
struct FieldFact {
  FieldId id;
  std::optional<int> value;  // the field's value, when it can hold the fact
  std::string text;          // the fact, when it cannot
};

std::vector<FieldFact> fieldFacts(const GameRecord& record) {
  std::vector<FieldFact> facts;
  if (record.timing) facts.push_back({FieldId::kTiming, int{*record.timing}, ""});
  const std::pair<FieldId, std::optional<std::uint32_t> GameRecord::*> rams[] = {
      {FieldId::kPrgRam, &GameRecord::prgRamBytes},
      {FieldId::kPrgNvram, &GameRecord::prgNvramBytes},
      {FieldId::kChrRam, &GameRecord::chrRamBytes},
      {FieldId::kChrNvram, &GameRecord::chrNvramBytes},
  };
  for (const auto& [id, bytes] : rams) {
    if (const std::optional<std::uint32_t>& ram = record.*bytes) {
      facts.push_back({id, ramShiftFor(*ram), sizeText(*ram, "kB", " bytes")});
    }
  }
  return facts;
}

// "Timing" for the row "Timing : ".
std::string labelOf(const HeaderField& field) {
  std::string_view label = field.label;
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
  return std::string(label);
}

}  // namespace

RomIdentity identifyRom(RomImage& image, const InesHeader& header, const GameDatabase* database, Need need,
                        HealthCheck health) {
  RomIdentity identity;
  const ImageLayout layout = header.formatOrDefault().layout(header);
  std::optional<DumpHealthScan> scan;
  if (health == HealthCheck::kScan) scan.emplace(layout, image.file().length());
  BlockObserver* observer = scan ? &*scan : nullptr;
  const auto takeHealth = [&] {
    if (scan) identity.health = scan->finish(image.file());
  };
  if (need == Need::kRecord) {
    // The CRC32 alone says whether the database can know the image; the
    // SHA-1 is made only then.
    identity.sums = computeRomChecksums(image.file(), layout, ChecksumAccumulator::Sums::kCrc32Only, observer);
    takeHealth();
    const bool known = database && (database->knowsCrc32(identity.sums.prgChr.crc32) ||
                                    database->knowsCrc32(identity.sums.whole8k.crc32));
    if (!known) return identity;
    identity.sums = computeRomChecksums(image.file(), layout);
  } else {
    identity.sums = computeRomChecksums(image.file(), layout, ChecksumAccumulator::Sums::kCrc32AndSha1, observer);
    takeHealth();
  }
  if (!database) return identity;
  identity.record = database->lookup(identity.sums.prgChr.crc32, identity.sums.prgChr.sha1);
  if (!identity.record && identity.sums.whole8k.bytes > identity.sums.prgChr.bytes) {
    identity.record = database->lookup(identity.sums.whole8k.crc32, identity.sums.whole8k.sha1);
  }
  return identity;
}

std::vector<HeaderDifference> differencesFromDatabase(const InesHeader& h, const GameRecord& record) {
  const HeaderFormat& format = h.formatOrDefault();
  const ImageLayout layout = format.layout(h);
  std::vector<HeaderDifference> found;
  if (record.mapper && *record.mapper != h.mapper) {
    found.push_back({"Mapper", std::to_string(h.mapper), std::to_string(*record.mapper),
                     *record.mapper <= largestMapper(format)});
  }
  if (record.mirroring != Mirroring::kUnknown && !h.fourScreen) {
    const bool vertical = record.mirroring == Mirroring::kVertical;
    if (vertical != (h.mirroring != 0)) {
      found.push_back({"Mirroring", mirroringText(h.mirroring), mirroringText(vertical)});
    }
  }
  if (record.battery != (h.battery != 0)) found.push_back({"Battery RAM", yesNo(h.battery), yesNo(record.battery)});
  if (record.hardware != hardwareOf(h)) {
    found.push_back({"Hardware Type", hardwareText(hardwareOf(h)), hardwareText(record.hardware),
                     canHoldHardware(h, record.hardware)});
  }
  const int largest = format.largestPageCount();
  if (record.prgBytes != layout.prgBytes) {
    found.push_back({"PRG ROM", areaText(layout.prgBytes), areaText(record.prgBytes),
                     pagesFor(record.prgBytes, kPrgPageSize, largest).has_value()});
  }
  if (record.chrBytes != layout.chrBytes) {
    found.push_back({"CHR ROM", areaText(layout.chrBytes), areaText(record.chrBytes),
                     pagesFor(record.chrBytes, kChrPageSize, largest).has_value()});
  }
  // Timing and RAM sizes, where the header's format has them.
  for (const FieldFact& fact : fieldFacts(record)) {
    const HeaderField* field = findField(format, fact.id);
    if (!field || (fact.value && *fact.value == h.*field->value)) continue;
    std::string databaseText = fact.text;
    if (fact.value) {
      InesHeader stated = h;
      stated.*field->value = *fact.value;
      databaseText = field->shownText(stated);
    }
    found.push_back({labelOf(*field), field->shownText(h), databaseText, fact.value.has_value()});
  }
  return found;
}

bool databaseEnlargesData(const InesHeader& h, const GameRecord& record) {
  const ImageLayout layout = h.formatOrDefault().layout(h);
  return record.prgBytes > layout.prgBytes || record.chrBytes > layout.chrBytes;
}

InesHeader withDatabaseFields(const InesHeader& header, const GameRecord& record) {
  const HeaderFormat& format = header.formatOrDefault();
  InesHeader h = header;
  if (record.mapper && *record.mapper <= largestMapper(format)) h.mapper = *record.mapper;
  if (record.mirroring != Mirroring::kUnknown && !h.fourScreen) {
    h.mirroring = record.mirroring == Mirroring::kVertical ? 1 : 0;
  }
  h.battery = record.battery ? 1 : 0;
  if (record.hardware != hardwareOf(h) && canHoldHardware(h, record.hardware)) {
    h.hardwareType = consoleTypeOf(record.hardware);
  }
  for (const FieldFact& fact : fieldFacts(record)) {
    const HeaderField* field = findField(format, fact.id);
    if (field && fact.value) h.*field->value = *fact.value;
  }
  // An area keeps its size field exactly unless the database's size can be written.
  const ImageLayout layout = format.layout(header);
  const int largest = format.largestPageCount();
  const bool prg = pagesFor(record.prgBytes, kPrgPageSize, largest).has_value();
  const bool chr = pagesFor(record.chrBytes, kChrPageSize, largest).has_value();
  return format.withSizes(h, layout.trainer, prg ? record.prgBytes : layout.prgBytes,
                          chr ? record.chrBytes : layout.chrBytes);
}

}  // namespace quarvo
