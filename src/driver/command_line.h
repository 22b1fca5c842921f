#pragma once
// The command tail: at most two tokens, a switch ("-" or "/" first) and a path.

#include <string>
#include <string_view>
#include <vector>

namespace quarvo {

// Leading blanks skipped, cut at the first CR or NUL, a-z upper-cased, split
// at blanks and tabs into at most maxTokens tokens (the rest is ignored).
std::vector<std::string> splitCommandTail(std::string_view tail, std::size_t maxTokens);

struct SwitchAndPath {
  std::string commandSwitch;  // without its "-" or "/"
  std::string path;
};

// The switch is token 1 when it begins with "-" or "/", else token 2 when that
// does; the other token is the path. Inside the path a "/" separates
// directories like a backslash.
SwitchAndPath chooseSwitchAndPath(const std::vector<std::string>& tokens);

}  // namespace quarvo
