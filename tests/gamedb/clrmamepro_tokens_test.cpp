// The tokenizer of clrmamepro's text form: tokens as a line of text, the same
// however the text is cut into pieces.

#include "gamedb/clrmamepro_tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvo {
namespace {

// Tokens as "( word \"string\"@2 )": a line number after each token not on line 1.
class Rendering final : public TokenSink {
 public:
  void token(const Token& token) override {
    if (!text.empty()) text += ' ';
    switch (token.type) {
      case Token::Type::kOpen: text += '('; break;
      case Token::Type::kClose: text += ')'; break;
      case Token::Type::kWord: text += std::string(token.text); break;
      case Token::Type::kString: text += "\"" + std::string(token.text) + "\""; break;
    }
    if (token.line != 1) text += "@" + std::to_string(token.line);
  }
  std::string text;
};

// The tokens, or "error: ..." after those before it.
std::string tokens(const std::string& text, std::size_t piece = std::string::npos) {
  Tokenizer tokenizer;
  Rendering sink;
  bool ok = true;
  for (std::size_t at = 0; ok && at < text.size(); at += piece) {
    ok = tokenizer.feed(text.data() + at, std::min(piece, text.size() - at), sink);
  }
  if (ok) ok = tokenizer.finish(sink);
  return ok ? sink.text : sink.text + " error: " + tokenizer.error();
}

TEST(ClrmameproTokens, Table) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {"game ( name \"A B\" )", "game ( name \"A B\" )"},
      {"game(name\"x\")", "game ( name \"x\" )"},
      {"a\n\tb\r\n  c", "a b@2 c@3"},
      {"\"two\nlines\" next", "\"two\nlines\" next@2"},
      {"\"q \\\" b \\\\ c \\d\"", "\"q \" b \\ c \\d\""},
      {"\"\"", "\"\""},
      {"end-of-text", "end-of-text"},
      {"x \"open", "x error: line 1: a string is not closed"},
      {"\n\"open\\", " error: line 2: a string is not closed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
    // Cut into pieces of every small size, the tokens stay the same.
    for (std::size_t piece = 1; piece <= 4; ++piece) EXPECT_EQ(tokens(c.text, piece), c.tokens) << c.text;
  }
}

TEST(ClrmameproTokens, TooLongATokenStopsTheReading) {
  const std::string word(Tokenizer::kLongestToken, 'w');
  EXPECT_EQ(tokens(word + " x"), word + " x");
  EXPECT_EQ(tokens("a\n" + word + "w x", 1000), "a error: line 2: a token longer than 65536 bytes");
  EXPECT_EQ(tokens("\"" + word + "w\""), " error: line 1: a token longer than 65536 bytes");
}

TEST(ClrmameproTokens, PrintablePrefix) {
  EXPECT_EQ(printablePrefix("abc", 5), "abc");
  EXPECT_EQ(printablePrefix("abcdef", 3), "abc...");
  EXPECT_EQ(printablePrefix(std::string("a\0\x1B\xFF", 4), 5), "a???");
}

}  // namespace
}  // namespace quarvo
