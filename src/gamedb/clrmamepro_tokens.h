#pragma once
// The tokens of clrmamepro's text form: "(" and ")", words (runs of
// anything but white space, parentheses and double quotes) and strings in
// double quotes, in which \" stands for a quote and \\ for a backslash (any
// other backslash is itself). The text comes in pieces of any size; a token
// may span them. Lines count from 1 at each line feed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvo {

struct Token {
  enum class Type { kOpen, kClose, kWord, kString };
  Type type;
  std::string_view text;  // the word, or the string without its quotes; valid during the call
  std::uint64_t line;     // where the token begins
};

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  virtual void token(const Token& token) = 0;
};

class Tokenizer {
 public:
  // A word or string longer than this is an error, so that memory stays small.
  static constexpr std::size_t kLongestToken = 64 * 1024;

  // Hands each token completed by these bytes to `sink`. False once the
  // text has an error (then see error(); nothing more is read).
  bool feed(const char* data, std::size_t n, TokenSink& sink);
  // After the last piece: hands over a word the text ends in; false when a
  // string is left open.
  bool finish(TokenSink& sink);

  // "line 3: a string is not closed", "line 9: a token longer than 65536 bytes".
  const std::string& error() const { return error_; }
  // The line the next byte is on.
  std::uint64_t line() const { return line_; }

 private:
  enum class State { kBetween, kWord, kString, kEscape };
  void emit(Token::Type type, TokenSink& sink);
  bool append(const char* data, std::size_t n);
  bool finishToken(Token::Type type, const char* data, std::size_t n, TokenSink& sink);

  State state_ = State::kBetween;
  std::string current_;
  std::uint64_t line_ = 1;
  std::uint64_t tokenLine_ = 1;
  std::string error_;
};

// The text for a message: at most `limit` characters, anything but
// printable ASCII shown as "?".
std::string printablePrefix(std::string_view text, std::size_t limit);

}  // namespace quarvo
