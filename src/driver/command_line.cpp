/*
 * Cuts the arguments into tokens, then sorts the tokens into one switch and a list of paths. Each
 * token carries its text as typed and an upper-cased copy; switches are recognised by the copy,
 * and paths keep both. commandTokens() treats an argument as one token, except for a first one
 * that looks like a whole command tail, which goes through splitCommandTail().
 */
#include "driver/command_line.h"

#include <algorithm>

#include "base/text.h"

namespace quarvo {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kEndOfSwitches = "--";

bool beginsWith(const Token& token, char c) { return !token.upper.empty() && token.upper[0] == c; }

Token tokenOf(std::string_view typed) { return Token{std::string(typed), asciiUpperCased(typed)}; }

}  // namespace

std::vector<Token> splitCommandTail(std::string_view tail, std::size_t maxTokens) {
  // The length is given because a plain literal would end at its NUL, and the search would then
  // look for CR alone.
  const std::size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (tokens.size() < maxTokens) {
    const std::size_t from = tail.find_first_not_of(kBlanks, at);
    if (from == std::string_view::npos) break;
    // The last token has no blank after it: find_first_of gives npos, which min turns into the end
    // of the text.
    const std::size_t to = std::min(tail.find_first_of(kBlanks, from), tail.size());
    tokens.push_back(tokenOf(tail.substr(from, to - from)));
    at = to;
  }
  return tokens;
}

std::vector<Token> commandTokens(const std::vector<std::string>& arguments) {
  std::vector<Token> tokens;
  for (const std::string& argument : arguments) {
    std::string_view text = argument;
    const std::size_t cut = text.find_first_of(std::string_view("\r\0", 2));
    if (cut != std::string_view::npos) text = text.substr(0, cut);
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first != std::string_view::npos) {
      text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
      const bool tail = tokens.empty() && (text[0] == '-' || text[0] == '/') &&
                        text.find_first_of(kBlanks) != std::string_view::npos;
      if (tail) {
        // With the limit of 2, "-c a b" as one word gives "-c" and "a", and "b" is dropped. Later
        // arguments are still added after these.
        tokens = splitCommandTail(text, 2);
      } else {
        tokens.push_back(tokenOf(text));
      }
    }
    if (cut != std::string_view::npos) break;
  }
  return tokens;
}

CommandLine parseCommandLine(const std::vector<Token>& tokens) {
  CommandLine line;
  // An index equal to tokens.size() means none was found, here and for endAt, so the last loop
  // then skips nothing for it.
  std::size_t switchAt = tokens.size();
  std::size_t endAt = tokens.size();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // A "--" ahead of any switch stops the search, so "-- -x" has no switch and "-x" is a path.
    if (tokens[i].upper == kEndOfSwitches) {
      endAt = i;
      break;
    }
    // A "/" marks a switch only in the first two tokens; from the third on it begins a path, so in
    // "a b /c" the last token becomes the path "\c".
    if (beginsWith(tokens[i], '-') || (i < 2 && beginsWith(tokens[i], '/'))) {
      switchAt = i;
      break;
    }
  }
  if (switchAt < tokens.size()) {
    line.commandSwitch = tokens[switchAt].upper.substr(1);
    // The first "--" after the switch still ends the switches: it is no path.
    for (std::size_t i = switchAt + 1; i < tokens.size() && endAt == tokens.size(); ++i) {
      if (tokens[i].upper == kEndOfSwitches) endAt = i;
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i == switchAt || i == endAt) continue;
    Token path = tokens[i];
    std::replace(path.typed.begin(), path.typed.end(), '/', '\\');
    std::replace(path.upper.begin(), path.upper.end(), '/', '\\');
    line.paths.push_back(std::move(path));
  }
  return line;
}

}  // namespace quarvo
