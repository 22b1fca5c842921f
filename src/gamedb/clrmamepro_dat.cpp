/*
 * Turns a stream of tokens into database entries. Words and strings alternate between name and
 * value, and a "(" uses up the waiting name to open a block. A stack of open blocks decides where
 * a value goes: the edition, the current game or the current rom. A rom is handed to the builder
 * when its block closes, together with what its game has given so far. The first structural error
 * is kept in the builder, and later tokens are then ignored.
 */
#include "gamedb/clrmamepro_dat.h"

#include <string>
#include <vector>

#include "gamedb/dat_entry.h"
#include "gamedb/database_values.h"
#include "gamedb/text_database.h"

namespace quarvo {

namespace {

// Blocks nested deeper than this make the file unusable (the stack stays small).
constexpr std::size_t kDeepestBlock = 64;

class ClrmameproReader final : public TokenReader {
 public:
  explicit ClrmameproReader(DatabaseBuilder& builder) : builder_(builder) {}

  void token(const Token& token) override {
    if (builder_.failed()) return;
    switch (token.type) {
      case Token::Type::kOpen:
        if (!key_) return fail(token.line, "a \"(\" without a name before it");
        // Checked before the push, so 64 open blocks are accepted and the 65th is refused.
        if (blocks_.size() == kDeepestBlock) return fail(token.line, "blocks nested too deep");
        // The kind is worked out from the blocks around it, so this happens while the new block is
        // not yet on the stack; open() below needs it there.
        blocks_.push_back(blockNamed(*key_));
        opened_.push_back(token.line);
        key_.reset();
        open(token.line);
        break;
      case Token::Type::kClose:
        if (blocks_.empty()) return fail(token.line, "a \")\" without a \"(\"");
        key_.reset();  // a name without a value is passed over
        // The block must still be on the stack here, since close() asks current() whether a rom is
        // ending.
        close();
        blocks_.pop_back();
        opened_.pop_back();
        break;
      case Token::Type::kWord:
      case Token::Type::kString:
        if (!key_) {
          key_ = std::string(token.text);
        } else {
          value(*key_, token.text);
          key_.reset();
        }
        break;
    }
  }

  void end(std::uint64_t /*line*/) override {
    if (builder_.failed()) return;
    // The line named is that of the innermost block left open.
    if (!blocks_.empty()) fail(opened_.back(), "a \"(\" is not closed");
  }

 private:
  void fail(std::uint64_t line, const std::string& reason) {
    builder_.fail("line " + std::to_string(line) + ": " + reason);
  }

  // What an open block is, as far as the reader cares.
  enum class Block { kHeader, kGame, kRom, kOther };

  // The same name means different things by depth: "rom" counts only directly inside a game at the
  // top, and "game" only outside every block.
  Block blockNamed(const std::string& name) const {
    if (blocks_.empty()) {
      if (sameIgnoringCase(name, "clrmamepro")) return Block::kHeader;
      if (sameIgnoringCase(name, "game") || sameIgnoringCase(name, "machine") ||
          sameIgnoringCase(name, "resource")) {
        return Block::kGame;
      }
    } else if (blocks_.size() == 1 && blocks_[0] == Block::kGame && sameIgnoringCase(name, "rom")) {
      return Block::kRom;
    }
    return Block::kOther;
  }

  Block current() const { return blocks_.empty() ? Block::kOther : blocks_.back(); }

  void open(std::uint64_t line) {
    // The headerless mark is left as it is, because it comes from the file's header block and
    // holds for the games after it.
    if (current() == Block::kGame) {
      game_.name.clear();
      game_.category.clear();
    } else if (current() == Block::kRom) {
      rom_ = DatRom{};
      romLine_ = line;
    }
  }

  void close() {
    // A game's name or category that stands after a rom comes too late for that rom.
    if (current() == Block::kRom) addDatRom(builder_, romLine_, game_, rom_);
  }

  void value(const std::string& key, std::string_view text) {
    // Only blocks stand at the top; a value there is passed over.
    const Block block = current();
    if (block == Block::kHeader) {
      if (sameIgnoringCase(key, "version")) version_ = text;
      if (sameIgnoringCase(key, "date")) date_ = text;
      if (sameIgnoringCase(key, "header")) game_.headerless = !text.empty();
      // Set again at each value, so a version wins over a date whichever comes first.
      builder_.setEdition(!version_.empty() ? version_ : date_);
    } else if (block == Block::kGame) {
      if (sameIgnoringCase(key, "name")) game_.name = text;
      if (sameIgnoringCase(key, "category")) game_.category = text;
    } else if (block == Block::kRom) {
      if (sameIgnoringCase(key, "name")) rom_.name = text;
      // Size, sums, status and header stay unset when their name is missing, which lets addDatRom
      // tell "no size" from a size it cannot read.
      if (sameIgnoringCase(key, "size")) rom_.size = std::string(text);
      if (sameIgnoringCase(key, "crc")) rom_.crc = std::string(text);
      if (sameIgnoringCase(key, "sha1")) rom_.sha1 = std::string(text);
      if (sameIgnoringCase(key, "status") || sameIgnoringCase(key, "flags")) rom_.status = std::string(text);
      if (sameIgnoringCase(key, "header")) rom_.header = std::string(text);
    }
  }

  // Held by reference, so the builder must outlive the reader.
  DatabaseBuilder& builder_;
  std::vector<Block> blocks_;        // the open blocks, outermost first
  std::vector<std::uint64_t> opened_;  // the lines their "(" stand on
  std::optional<std::string> key_;   // a name waiting for its value
  std::string version_;
  std::string date_;
  DatGame game_;
  DatRom rom_;
  std::uint64_t romLine_ = 0;
};

}  // namespace

std::unique_ptr<TokenReader> makeClrmameproReader(DatabaseBuilder& builder) {
  return std::make_unique<ClrmameproReader>(builder);
}

}  // namespace quarvo
