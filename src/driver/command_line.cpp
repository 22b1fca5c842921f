#include "driver/command_line.h"

#include <algorithm>

#include "base/text.h"

namespace quarvo {
namespace {

bool isSwitch(std::string_view token) { return !token.empty() && (token[0] == '-' || token[0] == '/'); }

constexpr std::string_view kBlanks = " \t";

}  // namespace

std::vector<std::string> splitCommandTail(std::string_view tail, std::size_t maxTokens) {
  const std::size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  std::vector<std::string> tokens;
  bool inToken = false;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      inToken = false;
      continue;
    }
    if (!inToken) {
      if (tokens.size() == maxTokens) break;
      tokens.emplace_back();
      inToken = true;
    }
    tokens.back().push_back(asciiUpper(c));
  }
  return tokens;
}

std::vector<std::string> commandTokens(const std::vector<std::string>& arguments, std::size_t maxTokens) {
  std::vector<std::string> tokens;
  for (const std::string& argument : arguments) {
    if (tokens.size() == maxTokens) break;
    std::string_view text = argument;
    const std::size_t cut = text.find_first_of(std::string_view("\r\0", 2));
    if (cut != std::string_view::npos) text = text.substr(0, cut);
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first != std::string_view::npos) {
      text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
      if (tokens.empty() && isSwitch(text) && text.find_first_of(kBlanks) != std::string_view::npos) {
        tokens = splitCommandTail(text, maxTokens);
      } else {
        tokens.push_back(asciiUpperCased(text));
      }
    }
    if (cut != std::string_view::npos) break;
  }
  return tokens;
}

SwitchAndPath chooseSwitchAndPath(const std::vector<std::string>& tokens) {
  const std::string first = tokens.size() > 0 ? tokens[0] : "";
  const std::string second = tokens.size() > 1 ? tokens[1] : "";
  SwitchAndPath chosen;
  if (isSwitch(first)) {
    chosen = {first.substr(1), second};
  } else if (isSwitch(second)) {
    chosen = {second.substr(1), first};
  } else {
    chosen = {"", first};
  }
  std::replace(chosen.path.begin(), chosen.path.end(), '/', '\\');
  return chosen;
}

}  // namespace quarvo
