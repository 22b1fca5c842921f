#pragma once
// The command line: at most two tokens, a switch ("-" or "/" first) and a path.

#include <string>
#include <string_view>
#include <vector>

namespace quarvo {

// Leading blanks skipped, cut at the first CR or NUL, a-z upper-cased, split
// at blanks and tabs into at most maxTokens tokens (the rest is ignored).
std::vector<std::string> splitCommandTail(std::string_view tail, std::size_t maxTokens);

// The tokens of the program's arguments (their bytes as the shell passed them):
// each argument is one token as the shell passed it, so a quoted name keeps
// its blanks. An argument is cut at its first CR or NUL, and nothing after
// that counts (no later argument either); blanks and tabs around it go, an
// argument left empty is skipped, and a-z are upper-cased. A switch holds no
// blank: a first token that begins with "-" or "/" and holds blanks is a
// whole command tail passed as one word, and is split at its blanks and tabs
// as above. At most maxTokens tokens; the rest is ignored.
std::vector<std::string> commandTokens(const std::vector<std::string>& arguments, std::size_t maxTokens);

struct SwitchAndPath {
  std::string commandSwitch;  // without its "-" or "/"
  std::string path;
};

// The switch is token 1 when it begins with "-" or "/", else token 2 when that
// does; the other token is the path. Inside the path a "/" separates
// directories like a backslash.
SwitchAndPath chooseSwitchAndPath(const std::vector<std::string>& tokens);

}  // namespace quarvo
