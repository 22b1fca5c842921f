/*
 * Reads a Logiqx XML DAT and hands each rom element to addDatRom together with the game around it.
 * Depth steers the reader: elements at depth 2 open the header or a game, those at depth 3 hold
 * their values, and deeper ones are ignored. Text goes wherever collecting_ points, which the
 * start or end of an element resets.
 */
#include "gamedb/logiqx_dat.h"

#include "gamedb/dat_entry.h"
#include "gamedb/xml_database.h"

namespace quarvo {

namespace {

// Text kept of one element: far more than any name or version.
constexpr std::size_t kLongestText = 4096;

// Keeps an absent attribute apart from an empty one.
std::optional<std::string> copied(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  return std::string(*value);
}

class LogiqxReader final : public XmlEntryReader {
 public:
  explicit LogiqxReader(XmlContext& context) : context_(context), builder_(context.builder()) {}

  void start(std::string_view element, const XmlAttributes& attributes, int depth) override {
    collecting_ = nullptr;
    if (depth == 2) {
      inHeader_ = element == "header";
      inGame_ = element == "game" || element == "machine";
      // game_ is reused from game to game: name and category start afresh, but headerless comes
      // from the file's header and must stay.
      if (inGame_) {
        game_.name = attributes.get("name").value_or("");
        game_.category.clear();
      }
      return;
    }
    if (depth != 3) return;
    if (inHeader_) {
      if (element == "version") collect(version_);
      if (element == "date") collect(date_);
      if (element == "clrmamepro") game_.headerless = !attributes.get("header").value_or("").empty();
    } else if (inGame_) {
      if (element == "category") collect(game_.category);
      if (element == "rom") addRom(attributes);
    }
  }

  void end(std::string_view /*element*/, int depth) override {
    collecting_ = nullptr;
    if (depth == 2) {
      // Chosen when the header closes, so version wins over date whichever comes first.
      if (inHeader_) builder_.setEdition(!version_.empty() ? version_ : date_);
      inHeader_ = inGame_ = false;
    }
  }

  bool wantsText() const override { return true; }

  void text(std::string_view piece) override {
    if (collecting_ == nullptr) return;
    // Text may come in several pieces, and the limit holds for their total. The min keeps the
    // subtraction from wrapping below zero.
    collecting_->append(piece.substr(0, kLongestText - std::min(kLongestText, collecting_->size())));
  }

 private:
  void collect(std::string& into) {
    into.clear();
    collecting_ = &into;
  }

  void addRom(const XmlAttributes& attributes) {
    // The category passed along is what has been read so far, so it reaches only the roms that
    // follow it in the game.
    DatRom rom;
    rom.name = attributes.get("name").value_or("");
    rom.size = copied(attributes.get("size"));
    rom.crc = copied(attributes.get("crc"));
    rom.sha1 = copied(attributes.get("sha1"));
    rom.status = copied(attributes.get("status"));
    rom.header = copied(attributes.get("header"));
    addDatRom(builder_, context_.line(), game_, rom);
  }

  XmlContext& context_;
  DatabaseBuilder& builder_;
  bool inHeader_ = false;
  bool inGame_ = false;
  std::string version_;
  std::string date_;
  DatGame game_;
  std::string* collecting_ = nullptr;
};

}  // namespace

std::unique_ptr<XmlEntryReader> makeLogiqxReader(XmlContext& context) {
  return std::make_unique<LogiqxReader>(context);
}

}  // namespace quarvo
