/*
 * Builds one GameRecord from each game element of a nes20db XML file. A game's start opens an
 * entry, its child elements fill in the fields and sums, a comment directly inside it gives name
 * and category, and its end checks the entry and closes it. A value that cannot be read spoils the
 * entry with a reason, but reading goes on, so the helpers still return a number. They take their
 * input from attributes_ and element_, which start sets before calling them.
 */
#include "gamedb/nes20db.h"

#include "gamedb/database_values.h"
#include "gamedb/xml_database.h"

namespace quarvo {

namespace {

struct MirroringName {
  const char* text;
  Mirroring mirroring;
};
constexpr MirroringName kMirrorings[] = {
    {"H", Mirroring::kHorizontal},
    {"V", Mirroring::kVertical},
    {"4", Mirroring::kFourScreen},
    {"1", Mirroring::kOneScreen},
};

class Nes20dbReader final : public XmlEntryReader {
 public:
  explicit Nes20dbReader(XmlContext& context) : context_(context), builder_(context.builder()) {}

  void start(std::string_view element, const XmlAttributes& attributes, int depth) override {
    // Remembered for comment(), which is not told its depth.
    depth_ = depth;
    if (depth == 1) {
      if (auto date = attributes.get("date")) builder_.setEdition(std::string(*date));
      return;
    }
    if (depth == 2) {
      if (element == "game") beginGame();
      return;
    }
    if (depth != 3 || !builder_.inEntry()) return;
    // Borrowed for this call only and cleared at its end, so the helpers that read it must not be
    // called from end() or comment().
    attributes_ = &attributes;
    element_ = element;
    GameRecord& entry = builder_.entry();
    if (element == "prgrom") {
      entry.prgBytes = sum(Stretch::kPrg);
    } else if (element == "chrrom") {
      entry.chrBytes = sum(Stretch::kChr);
    } else if (element == "rom") {
      // The size is dropped here because the record has no field for it; it stays in the sum
      // itself.
      sum(Stretch::kRom);
    } else if (element == "trainer") {
      entry.trainerBytes = smallBytes("size");
    } else if (element == "miscrom") {
      entry.miscBytes = smallBytes("size");
      // The element's presence already means one misc ROM, hence 1 when no number is given.
      entry.miscRoms = static_cast<std::uint8_t>(number("number", 3, 1));
    } else if (element == "prgram") {
      entry.prgRamBytes = smallBytes("size");
    } else if (element == "prgnvram") {
      entry.prgNvramBytes = smallBytes("size");
    } else if (element == "chrram") {
      entry.chrRamBytes = smallBytes("size");
    } else if (element == "chrnvram") {
      entry.chrNvramBytes = smallBytes("size");
    } else if (element == "pcb") {
      pcb(entry);
    } else if (element == "console") {
      entry.consoleType = static_cast<std::uint8_t>(number("type", 15, 0));
      // Console types 3 to 15 count as normal hardware here; consoleType still tells them apart.
      entry.hardware = *entry.consoleType == 1   ? HardwareKind::kVsUnisystem
                       : *entry.consoleType == 2 ? HardwareKind::kPlayChoice10
                                                 : HardwareKind::kNormal;
      entry.timing = static_cast<std::uint8_t>(number("region", 3, 0));
    } else if (element == "vs") {
      entry.vsHardware = static_cast<std::uint8_t>(number("hardware", 15, 0));
      entry.vsPpu = static_cast<std::uint8_t>(number("ppu", 15, 0));
    } else if (element == "expansion") {
      entry.expansion = static_cast<std::uint8_t>(number("type", 63, 0));
    }
    attributes_ = nullptr;
  }

  void end(std::string_view element, int depth) override {
    // Back to the parent's depth, so a comment that follows a child element still counts as the
    // game's own.
    depth_ = depth - 1;
    if (depth != 2 || element != "game" || !builder_.inEntry()) return;
    GameRecord& entry = builder_.entry();
    // Only pcb() sets the mapper, so this catches a game without a pcb element as well as a pcb
    // without the attribute.
    if (!entry.mapper) builder_.spoil("no mapper");
    // The table's index is made from the sums, so a record without any could never be found.
    if (entry.sums.empty()) builder_.spoil("no rom, prgrom or chrrom to be found by");
    builder_.keep();
  }

  bool wantsComments() const override { return true; }

  void comment(std::string_view text) override {
    // Depth 2 means directly inside the game: comments within its child elements, or outside any
    // game, are passed over.
    if (depth_ != 2 || !builder_.inEntry()) return;
    GameRecord& entry = builder_.entry();
    // The first comment that yields a name wins, and later ones change nothing.
    if (!entry.name.empty()) return;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return;
    // A character that is not blank was found above, so the search from the end finds one too.
    std::string_view path = text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
    // Split at the last slash of either kind: "Licensed\Japan\Game.nes" gives the category
    // "Licensed\Japan" and the name "Game". Without a slash the category stays empty.
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) {
      entry.category = path.substr(0, slash);
      path.remove_prefix(slash + 1);
    }
    if (endsWithIgnoringCase(path, ".nes")) path.remove_suffix(4);
    entry.name = path;
  }

 private:
  void beginGame() {
    builder_.begin(context_.line());
    // The mapper is left unset, unlike the facts below, so that end() can tell when none was
    // given.
    GameRecord& entry = builder_.entry();
    // A part the game has not is not listed: none of it.
    entry.submapper = 0;
    entry.trainerBytes = 0;
    entry.consoleType = 0;
    entry.timing = 0;
    entry.prgRamBytes = entry.prgNvramBytes = entry.chrRamBytes = entry.chrNvramBytes = 0;
    entry.vsPpu = entry.vsHardware = 0;
    entry.miscRoms = 0;
    entry.expansion = 0;
  }

  std::string where(const char* attribute) const {
    return "<" + std::string(element_) + "> " + attribute;
  }

  // The attribute as a count of bytes; 0 (and the entry spoiled) when it cannot be read.
  std::uint64_t bytes(const char* attribute) {
    const auto text = attributes_->get(attribute);
    if (!text) {
      builder_.spoil(where(attribute) + " missing");
      return 0;
    }
    const auto value = parseByteCount(*text);
    if (!value) builder_.spoil(where(attribute) + " " + quoted(*text) + " is not a number");
    return value.value_or(0);
  }

  // A size that is no ROM's (RAM, a trainer, misc ROMs): at most 2^31.
  std::uint32_t smallBytes(const char* attribute) {
    constexpr std::uint64_t kLargest = std::uint64_t{1} << 31;
    const std::uint64_t value = bytes(attribute);
    // The limit fits in 32 bits, so the cast loses nothing. A failed bytes() gives 0, which passes
    // here and adds no second complaint.
    if (value <= kLargest) return static_cast<std::uint32_t>(value);
    builder_.spoil(where(attribute) + " " + std::to_string(value) + " is more than " + std::to_string(kLargest));
    return 0;
  }

  // The attribute as a number up to `largest`; `absent` when it is not there.
  int number(const char* attribute, int largest, int absent) {
    const auto text = attributes_->get(attribute);
    // Unlike in bytes(), a missing attribute is no error here; only text that is there and cannot
    // be read spoils the entry.
    if (!text) return absent;
    const auto value = parseDecimal(*text, static_cast<std::uint64_t>(largest));
    if (!value) {
      builder_.spoil(where(attribute) + " " + quoted(*text) + " is not a number up to " + std::to_string(largest));
      return absent;
    }
    return static_cast<int>(*value);
  }

  // The element's sums, added to the entry's; gives the size.
  std::uint64_t sum(Stretch stretch) {
    // A record is found by one sum of each stretch.
    if (builder_.entry().sumOf(stretch) != nullptr) builder_.spoil("<" + std::string(element_) + "> twice");
    StretchSum sum{.stretch = stretch, .bytes = bytes("size")};
    const auto crc = attributes_->get("crc32");
    if (!crc) {
      builder_.spoil(where("crc32") + " missing");
    } else if (auto value = parseCrc32(*crc)) {
      sum.crc32 = *value;
    } else {
      builder_.spoil(where("crc32") + " " + quoted(*crc) + " is not a CRC32");
    }
    // A missing SHA-1 is accepted: hasSha1 stays false and the record is then matched without it.
    if (auto sha1 = attributes_->get("sha1")) {
      if (auto value = parseSha1(*sha1)) {
        sum.sha1 = *value;
        sum.hasSha1 = true;
      } else {
        builder_.spoil(where("sha1") + " " + quoted(*sha1) + " is not a SHA-1");
      }
    }
    // Added even when a part could not be read: the entry is spoiled by then, and end() will not
    // also complain that it has no sums.
    builder_.entry().sums.push_back(sum);
    return sum.bytes;
  }

  void pcb(GameRecord& entry) {
    // Asked for first because number() would turn a missing mapper into 0, a valid mapper number,
    // and end() would not notice.
    if (attributes_->get("mapper")) entry.mapper = number("mapper", 4095, 0);
    entry.submapper = static_cast<std::uint8_t>(number("submapper", 15, 0));
    if (auto battery = attributes_->get("battery")) entry.battery = isTrue(*battery);
    // Without the attribute the mirroring stays kUnknown; a value outside the table spoils the
    // entry.
    if (auto mirroring = attributes_->get("mirroring")) {
      bool known = false;
      for (const MirroringName& name : kMirrorings) {
        if (sameIgnoringCase(*mirroring, name.text)) {
          entry.mirroring = name.mirroring;
          known = true;
        }
      }
      if (!known) builder_.spoil(where("mirroring") + " " + quoted(*mirroring) + " is not H, V, 4 or 1");
    }
  }

  XmlContext& context_;
  DatabaseBuilder& builder_;
  int depth_ = 0;
  const XmlAttributes* attributes_ = nullptr;
  std::string_view element_;
};

}  // namespace

// The reader keeps references to the context and its builder, so both must outlive it.
std::unique_ptr<XmlEntryReader> makeNes20dbReader(XmlContext& context) {
  return std::make_unique<Nes20dbReader>(context);
}

}  // namespace quarvo
