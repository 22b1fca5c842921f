/*
 * Parses a token-based game database fed in blocks of any size. The tokenizer calls back into
 * token(), where the first token picks the kind and creates its reader, and that reader then fills
 * the shared builder. The first failure sticks: later blocks and tokens are dropped, and finish()
 * returns the builder's result either way.
 */
#include "gamedb/text_database.h"

#include "gamedb/database_kinds.h"
#include "gamedb/database_values.h"

namespace quarvo {

namespace {

class TextDatabaseParser final : public DatabaseParser, private TokenSink {
 public:
  // Without `only`, the builder's kind is provisional until chooseKind() replaces the builder.
  TextDatabaseParser(std::string name, std::optional<DatabaseKind> only)
      : name_(std::move(name)), only_(only), builder_(only.value_or(DatabaseKind::kClrmameproDat)) {}

  void feed(const char* data, std::size_t n) override {
    if (failed()) return;
    if (!tokenizer_.feed(data, n, *this)) builder_.fail(tokenizer_.error());
  }

  bool failed() const override { return builder_.failed(); }

  DatabaseLoad finish() override {
    if (!failed() && !tokenizer_.finish(*this)) builder_.fail(tokenizer_.error());
    // Asked again because the tokenizer's finish() can still deliver a token, and that token may
    // fail the file.
    if (!failed()) {
      if (reader_) {
        reader_->end(tokenizer_.line());
      } else {
        // No reader and no failure means that not one token arrived.
        builder_.fail("not a game database (it is empty)");
      }
    }
    return builder_.finish(name_);
  }

 private:
  void token(const Token& token) override {
    if (failed()) return;
    if (!reader_ && !chooseKind(token)) return;
    reader_->token(token);
  }

  // The first token chooses the kind.
  bool chooseKind(const Token& first) {
    if (first.type == Token::Type::kWord) {
      for (const DatabaseKindRow& row : databaseKinds()) {
        if (row.firstToken == nullptr || !sameIgnoringCase(first.text, row.firstToken)) continue;
        // Leaving the loop leads to the same message as an unknown first word.
        if (only_ && row.kind != *only_) break;
        // The builder is replaced before the reader is made, since the reader is handed this very
        // object to write into.
        builder_ = DatabaseBuilder(row.kind);
        reader_ = row.tokenReader(builder_);
        return true;
      }
    }
    builder_.fail("line " + std::to_string(first.line) + ": not a game database (it begins with " +
                  quoted(printablePrefix(first.type == Token::Type::kOpen    ? "("
                                         : first.type == Token::Type::kClose ? ")"
                                                                             : first.text,
                                         24)) +
                  ")");
    return false;
  }

  std::string name_;
  std::optional<DatabaseKind> only_;
  DatabaseBuilder builder_;
  Tokenizer tokenizer_;
  std::unique_ptr<TokenReader> reader_;
};

}  // namespace

std::unique_ptr<DatabaseParser> makeTextDatabaseParser(const std::string& name, std::optional<DatabaseKind> only) {
  return std::make_unique<TextDatabaseParser>(name, only);
}

}  // namespace quarvo
