/*
 * Turns the elements of one cartridge database into game records, one per outermost <cartridge> or
 * <arcade>. NstReader is driven by the XML parser's start() and end() calls and writes into the
 * builder owned by that parser. The opening tag begins an entry and fills in what its attributes
 * say; elements inside it add board, sizes, RAM and pads to that same entry; the matching closing
 * tag settles mirroring, adds the checksum and hands the entry over. A value that cannot be read
 * spoils the current entry but does not stop the reading. The two load functions only name this
 * database kind to the general loaders.
 */
#include "gamedb/nst_database.h"

#include <limits>

#include "gamedb/database_file.h"
#include "gamedb/database_values.h"
#include "gamedb/xml_database.h"

namespace quarvo {

namespace {

// An entry without a dump attribute does not come here and keeps the dump status the builder gave
// it; kUnknown from here means some other word was written.
DumpStatus parseDump(std::string_view value) {
  if (sameIgnoringCase(value, "ok")) return DumpStatus::kOk;
  if (sameIgnoringCase(value, "bad")) return DumpStatus::kBad;
  return DumpStatus::kUnknown;
}

// PAL is matched by prefix, so "NES-PAL-A" and "nes-pal-b" both give 1, while "Dendy" must be the
// whole name. An empty or unfamiliar system falls through to 0.
int timingOfSystem(const std::string& system) {
  if (system.size() >= 7 && sameIgnoringCase(std::string_view(system).substr(0, 7), "NES-PAL")) return 1;
  if (sameIgnoringCase(system, "Dendy")) return 3;
  return 0;
}

int consoleOf(HardwareKind hardware) {
  switch (hardware) {
    case HardwareKind::kVsUnisystem: return 1;
    case HardwareKind::kPlayChoice10: return 2;
    // Without a default label, a compiler that checks switches over enums can point out a newly
    // added HardwareKind here.
    case HardwareKind::kNormal: break;
  }
  return 0;
}

class NstReader final : public XmlEntryReader {
 public:
  explicit NstReader(XmlContext& context) : context_(context), builder_(context.builder()) {}

  void start(std::string_view element, const XmlAttributes& attributes, int depth) override {
    // The root is handled apart, so entries can begin only at depth 2 or deeper and 0 is free to
    // mean "no open entry".
    if (depth == 1) {
      if (auto version = attributes.get("version")) builder_.setEdition(std::string(*version));
      return;
    }
    if (entryDepth_ == 0) {
      if (element == "cartridge" || element == "arcade") beginEntry(attributes, depth);
      return;
    }
    GameRecord& entry = builder_.entry();
    if (element == "board") {
      // Type and mapper are filled independently, so one entry may take its type from one board
      // and its mapper from a later one.
      if (auto type = attributes.get("type"); type && entry.boardType.empty()) entry.boardType = *type;
      if (auto mapper = attributes.get("mapper"); mapper && !entry.mapper) {
        // The limit passed to the parser is the largest int, which is what makes the narrowing
        // cast below lossless.
        if (auto value = parseDecimal(*mapper, static_cast<std::uint64_t>(std::numeric_limits<int>::max()))) {
          entry.mapper = static_cast<int>(*value);
        } else {
          builder_.spoil("mapper " + quoted(*mapper) + " is not a number");
        }
      }
    } else if (element == "prg" || element == "chr") {
      // Here a missing size spoils the entry, because addSize() demands one.
      addSize(element, attributes, element == "prg" ? entry.prgBytes : entry.chrBytes);
    } else if (element == "wram" || element == "vram") {
      const bool battery = batteryOf(attributes);
      if (battery) entry.battery = true;
      std::uint64_t bytes = 0;
      // Unlike <prg> and <chr>, RAM without a size is accepted and counts as 0 bytes, though its
      // battery still marks the entry. An unreadable size also leaves 0 here, but spoils the
      // entry.
      if (attributes.get("size")) addSize(element, attributes, bytes);
      // The battery of this one element picks the total: an 8k <wram battery="1"/> followed by a
      // plain 8k <wram/> gives 8192 bytes of PRG-NVRAM and 8192 of PRG-RAM. The sum below is made
      // in 64 bits and checked before it is narrowed to 32.
      auto& total = element == "wram" ? (battery ? entry.prgNvramBytes : entry.prgRamBytes)
                                      : (battery ? entry.chrNvramBytes : entry.chrRamBytes);
      // RAM beyond 2^31 bytes is no cartridge's.
      if (*total + bytes > (std::uint64_t{1} << 31)) {
        builder_.spoil("<" + std::string(element) + "> sizes add up to more than 2147483648");
      } else {
        *total = static_cast<std::uint32_t>(*total + bytes);
      }
    } else if (element == "chip") {
      if (batteryOf(attributes)) entry.battery = true;
    } else if (element == "pad") {
      // Both flags are set afresh, so with several pads the last one decides alone; a missing
      // attribute counts as not set.
      const auto h = attributes.get("h");
      const auto v = attributes.get("v");
      padH_ = h && isTrue(*h);
      padV_ = v && isTrue(*v);
    }
  }

  void end(std::string_view /*element*/, int depth) override {
    // Comparing depths rather than names means a <cartridge> nested inside the open entry does not
    // close it.
    if (entryDepth_ == 0 || depth != entryDepth_) return;
    entryDepth_ = 0;
    GameRecord& entry = builder_.entry();
    // h="1" is the solder pad for the horizontal arrangement of the
    // nametables, which mirrors them vertically; v="1" the other way.
    if (padH_ && !padV_) entry.mirroring = Mirroring::kVertical;
    if (padV_ && !padH_) entry.mirroring = Mirroring::kHorizontal;
    // This waits for the closing tag because the byte count needs all the sizes: 256k of PRG and
    // 128k of CHR give 262144 + 131072 = 393216 bytes, the stretch that both checksums cover.
    entry.sums.push_back({.stretch = Stretch::kPrgChr,
                          .hasSha1 = true,
                          .crc32 = entry.crc32,
                          .bytes = entry.prgBytes + entry.chrBytes,
                          .sha1 = entry.sha1});
    // Reached for spoilt entries as well, so each begin() is paired with a keep() once the element
    // closes.
    builder_.keep();
  }

 private:
  static bool batteryOf(const XmlAttributes& attributes) {
    const auto battery = attributes.get("battery");
    return battery && isTrue(*battery);
  }

  // Adds the element's size to `total`, or spoils the entry and leaves `total` alone when the size
  // is missing or unreadable.
  void addSize(std::string_view element, const XmlAttributes& attributes, std::uint64_t& total) {
    const auto size = attributes.get("size");
    const auto bytes = size ? parseSize(*size) : std::nullopt;
    if (!bytes) {
      builder_.spoil("<" + std::string(element) + "> size " + (size ? quoted(*size) + " is not a size" : "missing"));
    } else {
      total += *bytes;  // each term is below 2^48: no overflow in any real count of elements
    }
  }

  // Pad flags outlive an entry, so they are cleared here; otherwise a cartridge without a pad
  // would inherit the previous one's mirroring. The system must be stored first, since hardware,
  // console type and timing are all derived from it.
  void beginEntry(const XmlAttributes& attributes, int depth) {
    entryDepth_ = depth;
    builder_.begin(context_.line());
    padH_ = false;
    padV_ = false;
    GameRecord& entry = builder_.entry();
    if (auto system = attributes.get("system")) entry.system = *system;
    entry.hardware = hardwareKindOfSystem(entry.system);
    entry.consoleType = static_cast<std::uint8_t>(consoleOf(entry.hardware));
    entry.timing = static_cast<std::uint8_t>(timingOfSystem(entry.system));
    // An entry without <wram> or <vram> thus states 0 bytes of RAM, and start() relies on these
    // holding a value when it reads `*total`.
    entry.prgRamBytes = entry.prgNvramBytes = entry.chrRamBytes = entry.chrNvramBytes = 0;
    if (auto dump = attributes.get("dump")) entry.dump = parseDump(*dump);

    const auto crc = attributes.get("crc");
    if (!crc) {
      builder_.spoil("no crc");
    } else if (auto value = parseCrc32(*crc)) {
      entry.crc32 = *value;
    } else {
      builder_.spoil("crc " + quoted(*crc) + " is not a CRC32");
    }
    const auto sha1 = attributes.get("sha1");
    if (!sha1) {
      builder_.spoil("no sha1");
    } else if (auto value = parseSha1(*sha1)) {
      entry.sha1 = *value;
    } else {
      builder_.spoil("sha1 " + quoted(*sha1) + " is not a SHA-1");
    }
  }

  XmlContext& context_;
  DatabaseBuilder& builder_;
  int entryDepth_ = 0;  // the depth of the open <cartridge> or <arcade>, 0 outside one
  bool padH_ = false;
  bool padV_ = false;
};

}  // namespace

std::unique_ptr<XmlEntryReader> makeNstReader(XmlContext& context) { return std::make_unique<NstReader>(context); }

DatabaseLoad loadNstDatabase(const std::string& path) { return loadDatabaseFile(path, DatabaseKind::kNstDatabase); }

DatabaseLoad parseNstDatabase(std::string_view text, const std::string& name) {
  return parseDatabase(text, name, DatabaseKind::kNstDatabase);
}

}  // namespace quarvo
