#pragma once
// The command line: a switch ("-" or "/" first) and the paths, each a name or
// a wildcard, in any order.

#include <string>
#include <string_view>
#include <vector>

namespace quarvo {

// One token of the command line: its bytes as typed, and with a-z upper-cased
// as the program's rules take it. Both are the same length.
struct Token {
  std::string typed;
  std::string upper;
};

// Leading blanks skipped, cut at the first CR or NUL, split at blanks and
// tabs into at most maxTokens tokens (the rest is ignored).
std::vector<Token> splitCommandTail(std::string_view tail, std::size_t maxTokens);

// The tokens of the program's arguments (their bytes as the shell passed them):
// each argument is one token as the shell passed it, so a quoted name keeps
// its blanks. An argument is cut at its first CR or NUL, and nothing after
// that counts (no later argument either); blanks and tabs around it go, and
// an argument left empty is skipped. A switch holds no blank: a first token
// that begins with "-" or "/" and holds blanks is a whole command tail passed
// as one word, and is split at its blanks and tabs into at most two tokens,
// as the old command tail was; the arguments after it count as they are.
std::vector<Token> commandTokens(const std::vector<std::string>& arguments);

struct CommandLine {
  std::string commandSwitch;  // upper case, without its "-" or "/"; "" for none
  // Every other token, in order, each a path or a wildcard; inside a path a
  // "/" separates directories like a backslash.
  std::vector<Token> paths;
};

// The switch is the first token that begins with "-", or with "/" when it is
// the first or the second token, so that switch and path come in either
// order as they always did ("-c:e -d" looks for -D.NES, "/d /c" for C.NES in
// the root). The first "--" ends the search for it and is no path.
CommandLine parseCommandLine(const std::vector<Token>& tokens);

}  // namespace quarvo
