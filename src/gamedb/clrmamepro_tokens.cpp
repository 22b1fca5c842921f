#include "gamedb/clrmamepro_tokens.h"

namespace quarvo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool endsWord(char c) { return isBlank(c) || c == '(' || c == ')' || c == '"'; }

}  // namespace

void Tokenizer::emit(Token::Type type, TokenSink& sink) {
  sink.token(Token{type, current_, tokenLine_});
  current_.clear();
}

bool Tokenizer::append(char c) {
  if (current_.size() >= kLongestToken) {
    error_ = "line " + std::to_string(tokenLine_) + ": a token longer than " + std::to_string(kLongestToken) +
             " bytes";
    return false;
  }
  current_ += c;
  return true;
}

bool Tokenizer::feed(const char* data, std::size_t n, TokenSink& sink) {
  if (!error_.empty()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    switch (state_) {
      case State::kWord:
        if (!endsWord(c)) {
          if (!append(c)) return false;
          break;
        }
        emit(Token::Type::kWord, sink);
        state_ = State::kBetween;
        [[fallthrough]];
      case State::kBetween:
        tokenLine_ = line_;
        if (c == '(') {
          emit(Token::Type::kOpen, sink);
        } else if (c == ')') {
          emit(Token::Type::kClose, sink);
        } else if (c == '"') {
          state_ = State::kString;
        } else if (!isBlank(c)) {
          state_ = State::kWord;
          if (!append(c)) return false;
        }
        break;
      case State::kString:
        if (c == '"') {
          emit(Token::Type::kString, sink);
          state_ = State::kBetween;
        } else if (c == '\\') {
          state_ = State::kEscape;
        } else if (!append(c)) {
          return false;
        }
        break;
      case State::kEscape:
        // \" and \\ stand for the character; any other backslash is itself.
        state_ = State::kString;
        if (c != '"' && c != '\\' && !append('\\')) return false;
        if (!append(c)) return false;
        break;
    }
    if (c == '\n') ++line_;
  }
  return true;
}

bool Tokenizer::finish(TokenSink& sink) {
  if (!error_.empty()) return false;
  if (state_ == State::kWord) emit(Token::Type::kWord, sink);
  if (state_ == State::kString || state_ == State::kEscape) {
    error_ = "line " + std::to_string(tokenLine_) + ": a string is not closed";
    return false;
  }
  state_ = State::kBetween;
  return true;
}

std::string printablePrefix(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text.substr(0, limit)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace quarvo
