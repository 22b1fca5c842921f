/*
 * Cuts text that arrives in pieces into tokens with a small state machine whose state outlasts
 * each call. A token lying whole within one piece is passed on as a view of that piece; one that
 * spans pieces or holds an escape is gathered in a buffer first. Call feed for each piece and
 * finish once at the end. An error stays set, and both calls then return false.
 */
#include "gamedb/clrmamepro_tokens.h"

namespace quarvo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool endsWord(char c) { return isBlank(c) || c == '(' || c == ')' || c == '"'; }

}  // namespace

void Tokenizer::emit(Token::Type type, TokenSink& sink) {
  // The token's text points into the buffer, so the buffer is cleared only after the sink has
  // returned.
  sink.token(Token{type, current_, tokenLine_});
  current_.clear();
}

bool Tokenizer::append(const char* data, std::size_t n) {
  // Tested before the bytes are added, so the buffer never grows past the limit.
  if (current_.size() + n > kLongestToken) {
    error_ = "line " + std::to_string(tokenLine_) + ": a token longer than " + std::to_string(kLongestToken) +
             " bytes";
    return false;
  }
  current_.append(data, n);
  return true;
}

// The token ends within the block: it is handed over from the block itself
// unless part of it came in an earlier one.
bool Tokenizer::finishToken(Token::Type type, const char* data, std::size_t n, TokenSink& sink) {
  if (current_.empty()) {
    // With an empty buffer this append is bound to fail; it is called to set the error message.
    if (n > kLongestToken) return append(data, n);
    sink.token(Token{type, std::string_view(data, n), tokenLine_});
    return true;
  }
  if (!append(data, n)) return false;
  emit(type, sink);
  return true;
}

bool Tokenizer::feed(const char* data, std::size_t n, TokenSink& sink) {
  if (!error_.empty()) return false;
  std::size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::kBetween: {
        const char c = data[i];
        if (isBlank(c)) {
          if (c == '\n') ++line_;
          ++i;
          break;
        }
        // Kept apart from line_, which moves on while a string runs over several lines.
        tokenLine_ = line_;
        if (c == '(' || c == ')') {
          sink.token(Token{c == '(' ? Token::Type::kOpen : Token::Type::kClose, {}, tokenLine_});
          ++i;
        } else if (c == '"') {
          state_ = State::kString;
          ++i;
        } else {
          // The character is not consumed: the next turn of the loop reads it again as the word's
          // first.
          state_ = State::kWord;
        }
        break;
      }
      case State::kWord: {
        std::size_t end = i;
        while (end < n && !endsWord(data[end])) ++end;
        if (end == n) {
          if (!append(data + i, end - i)) return false;
        } else {
          if (!finishToken(Token::Type::kWord, data + i, end - i, sink)) return false;
          state_ = State::kBetween;
        }
        // The character that ended the word is left for the state between tokens, so "rom(" gives
        // a word and then an open bracket.
        i = end;
        break;
      }
      case State::kString: {
        std::size_t end = i;
        while (end < n && data[end] != '"' && data[end] != '\\') {
          if (data[end] == '\n') ++line_;
          ++end;
        }
        if (end == n) {
          if (!append(data + i, end - i)) return false;
        } else if (data[end] == '"') {
          if (!finishToken(Token::Type::kString, data + i, end - i, sink)) return false;
          state_ = State::kBetween;
          ++end;
        } else {
          if (!append(data + i, end - i)) return false;
          state_ = State::kEscape;
          ++end;
        }
        i = end;
        break;
      }
      case State::kEscape: {
        // \" and \\ stand for the character; any other backslash is itself.
        const char c = data[i];
        // \" adds one character, while \n written as two characters stays a backslash and an n.
        // Having its own state lets a piece end right after the backslash.
        if (c != '"' && c != '\\' && !append("\\", 1)) return false;
        if (!append(&c, 1)) return false;
        if (c == '\n') ++line_;
        state_ = State::kString;
        ++i;
        break;
      }
    }
  }
  return true;
}

bool Tokenizer::finish(TokenSink& sink) {
  if (!error_.empty()) return false;
  // No blank or bracket came to end this word, and feed has already put all of it in the buffer.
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
  // The limit counts bytes: "ab", a tab and "cd" with a limit of 3 give "ab?...".
  for (char c : text.substr(0, limit)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace quarvo
