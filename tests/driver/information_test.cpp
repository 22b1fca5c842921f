// "--help" and "--version": answered on standard output, status 0, no key
// wait and no screen; every other argument keeps its meaning.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "driver/information.h"
#include "support/byte_pieces.h"

namespace quarvo::testing {
namespace {

struct BinaryRun {
  int status = -1;
  std::string output;
};

// The real program with these arguments, standard input from /dev/null.
BinaryRun runBinary(const std::string& arguments) {
  BinaryRun run;
  const std::string command = std::string("timeout 10 '") + QUARVO_BINARY + "' " + arguments + " </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Information, HelpNamesTheCommandsAndTheEnvironment) {
  const BinaryRun run = runBinary("--help");
  EXPECT_EQ(0, run.status);
  for (const char* piece : {"-c   check and repair", "-l   list", "-i   show", "-v   view the tiles", "with -v: write the tiles as a PNG", "QUARVO_DATABASE", "QUARVO_DRIVE_X",
                            "  q    answer \"no\" to every question"}) {
    EXPECT_TRUE(contains(run.output, piece)) << piece;
  }
  EXPECT_FALSE(contains(run.output, "\x1b")) << "plain text, no screen";
  EXPECT_FALSE(contains(run.output, "Quarvo v3.b")) << "no title, no usage pages";
}

TEST(Information, VersionIsOneLine) {
  const BinaryRun run = runBinary("--version");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string("quarvo ") + kVersion + "\n", run.output);
}

TEST(Information, OnlyTheWholeFirstArgumentCounts) {
  EXPECT_TRUE(informationRequested({"--help", "game"}));
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"game", "--help"}, {"--HELP"}, {"--helpme"}, {"-c", "--version"},
                                             {"--version2"}}) {
    EXPECT_FALSE(informationRequested(arguments)) << (arguments.empty() ? "" : arguments[0]);
  }
  // "--HELP" is still a switch whose command is unknown: the usage pages.
  const BinaryRun run = runBinary("--HELP");
  EXPECT_EQ(2, run.status);
  EXPECT_TRUE(contains(run.output, "Subcommands:"));
}

}  // namespace
}  // namespace quarvo::testing
