// Ctrl-C in the middle of a fix of a large set, on the real binary: the run
// ends with the signal, and at whatever moment it came every image is
// either as it was or fixed whole, the log names exactly the images that
// were changed, no working file is left, and the undo puts the set back.
// The signal goes when the first lines of the run come through its output
// pipe: the test waits on the pipe, never on the clock.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>

#include "fixer/fix_fixtures.h"

extern char** environ;

namespace quarvo::testing {
namespace {

constexpr int kImages = 3000;

struct Spawned {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output
};

Spawned spawnQuarvo(const TempDir& dir, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  ::posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::vector<std::string> words = {QUARVO_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {"QUARVO_DATABASE=" + (dir / "db.xml").string(), "TERM=dumb",
                                          "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  Spawned spawned;
  const int failed = ::posix_spawn(&spawned.pid, QUARVO_BINARY, &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (failed != 0) {
    ::close(pipeFds[0]);
    return {};
  }
  spawned.output = pipeFds[0];
  return spawned;
}

std::string nameOf(int i) { return "g" + std::to_string(10000 + i) + ".nes"; }

TEST(FixInterrupt, CtrlCInTheMiddleLeavesEveryImageWholeAndTheLogComplete) {
  TempDir dir;
  std::string entries;
  std::map<std::string, SetImage> images;
  for (int i = 0; i < kImages; ++i) {
    const Game game{.seed = i + 1, .prgPages = 1, .chrPages = 0, .mapper = i % 7, .vertical = true};
    entries += nstEntry(game);
    const Bytes right = rightImage(game).build();
    // Every tenth has a footer, and is written anew with its backup.
    const Bytes wrong = i % 10 == 0 ? concat({right, Bytes{'F', 'T', 'R'}}) : rightImage(game).flipBits(6, 0x01).build();
    images[nameOf(i)] = {nameOf(i), wrong, right, "", i % 10 == 0};
    dir.write(nameOf(i), wrong);
  }
  dir.writeText("db.xml", nstDatabase(entries));

  const Spawned run = spawnQuarvo(dir, {"-f", "*.nes"});
  ASSERT_GT(run.pid, 0);
  char buffer[4096];
  ASSERT_GT(::read(run.output, buffer, sizeof buffer), 0) << "its first lines";
  ::kill(run.pid, SIGINT);
  while (::read(run.output, buffer, sizeof buffer) > 0) {
  }
  ::close(run.output);
  int status = 0;
  ASSERT_EQ(run.pid, ::waitpid(run.pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;

  std::set<std::string> logged;
  const Bytes log = dir.read("quarvo-fix.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ('\n', log.back()) << "the last line is whole";
  std::istringstream lines(std::string(log.begin(), log.end()));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find(" fixed ") + 7;
    logged.insert(line.substr(start, line.find(": ", start) - start));
  }
  int fixed = 0;
  std::set<std::string> expectedNames = {"db.xml", "quarvo-fix.log"};
  for (const auto& [name, image] : images) {
    SCOPED_TRACE(name);
    expectedNames.insert(name);
    const Bytes now = dir.read(name);
    if (now == image.after) {
      ++fixed;
      EXPECT_TRUE(logged.count(name)) << "a change the log does not know";
      if (image.backup) {
        EXPECT_EQ(image.before, dir.read(image.backupName()));
        expectedNames.insert(image.backupName());
      }
    } else {
      EXPECT_EQ(image.before, now) << "neither as it was nor fixed";
      EXPECT_FALSE(logged.count(name)) << "logged, yet not changed";
    }
  }
  EXPECT_GT(fixed, 0);
  EXPECT_LT(fixed, kImages) << "the signal came in the middle";
  EXPECT_EQ(std::vector<std::string>(expectedNames.begin(), expectedNames.end()), dir.names())
      << "no working file is left";

  const Spawned undo = spawnQuarvo(dir, {"-u"});
  ASSERT_GT(undo.pid, 0);
  while (::read(undo.output, buffer, sizeof buffer) > 0) {
  }
  ::close(undo.output);
  ASSERT_EQ(undo.pid, ::waitpid(undo.pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (const auto& [name, image] : images) EXPECT_EQ(image.before, dir.read(name)) << name;
  EXPECT_EQ((std::vector<std::string>{"db.xml", "quarvo-fix.log"}).size() + images.size(), dir.names().size());
}

}  // namespace
}  // namespace quarvo::testing
