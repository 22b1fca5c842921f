// A wildcard walk in a current directory that takes no new file (a
// read-only share): the listings go to a private scratch directory instead,
// the walk takes the same names in the same order with the same outcomes,
// and the scratch directory is gone afterwards, after a signal too. What a
// command itself must write into a read-only directory still fails there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/interrupt_cleanup.h"
#include "support/byte_pieces.h"
#include "support/hooked_file_system.h"
#include "support/unprivileged.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

// TMPDIR for the length of a test.
class TemporaryDirectoryVariable {
 public:
  explicit TemporaryDirectoryVariable(const stdfs::path& path) {
    if (const char* value = std::getenv("TMPDIR")) previous_ = value;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryDirectoryVariable() {
    if (previous_) {
      ::setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> previous_;
};

std::vector<std::string> namesIn(const stdfs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The games of a share: A.NES, B.NES (with a footer), a long name with dots
// and blanks, some text, and two subdirectories with a game each.
void writeGames(const TempDir& dir, const std::string& under) {
  dir.write(under + "A.NES", makeImage({.prgPages = 1}));
  dir.write(under + "B.NES", makeImage({.prgPages = 2, .footer = pattern(300, 1)}));
  dir.write(under + "Super Mario Bros. 3 (U).nes", makeImage({.prgPages = 3}));
  dir.writeText(under + "README.TXT", "not a game");
  dir.write(under + "A1/GAME.NES", makeImage({.prgPages = 4}));
  dir.write(under + "A2/GAME.NES", makeImage({.prgPages = 5, .footer = pattern(20, 2)}));
}

// What a run showed and asked the interpreter for.
struct WalkRun {
  int status = -1;
  std::string transcript;
  std::vector<std::string> commands;
};

// The same run in a writable directory of the same games.
WalkRun inWritableDirectory(const std::vector<std::string>& arguments, const std::string& keys) {
  TempDir dir;
  writeGames(dir, "");
  QuarvoRun run(dir.path());
  run.keys().type(keys);
  WalkRun result{run.run(arguments), run.transcript(), run.commands()};
  EXPECT_EQ((std::vector<std::string>{"A.NES", "A1", "A2", "B.NES", "README.TXT", "Super Mario Bros. 3 (U).nes"}),
            dir.names())
      << "no listing left in the writable directory";
  return result;
}

// A share: SHARE holds the games and is read-only, TMP is TMPDIR. The run
// goes as an unprivileged user when the test runs as root.
class ReadOnlyShare : public ::testing::Test {
 protected:
  void SetUp() override {
    writeGames(dir, "SHARE/");
    stdfs::create_directories(dir / "TMP");
    ::chmod((dir / "TMP").c_str(), 0777);
    before = snapshotOf("SHARE");
    for (const char* sub : {"SHARE/A1", "SHARE/A2", "SHARE"}) ::chmod((dir / sub).c_str(), 0555);
  }

  // With `hooked`, the run goes through a HookedFileSystem calling `hook`.
  WalkRun run(const std::vector<std::string>& arguments, const std::string& keys, bool hooked = false) {
    WalkRun result;
    TemporaryDirectoryVariable tmpdir(dir / "TMP");
    Unprivileged user(dir);
    if (!user.available()) return result;
    {
      QuarvoRun quarvo(dir / "SHARE");
      if (hooked) {
        hooked_.emplace(quarvo.hostFileSystem(), hook);
        quarvo.useFileSystem(*hooked_);
      }
      quarvo.keys().type(keys);
      result = {quarvo.run(arguments), quarvo.transcript(), quarvo.commands()};
      hooked_.reset();
    }
    ran = true;
    return result;
  }

  std::string snapshotOf(const std::string& sub) const {
    std::string text;
    for (const auto& entry : stdfs::recursive_directory_iterator(dir / sub)) {
      text += entry.path().lexically_relative(dir.path()).string();
      if (entry.is_regular_file()) text += " " + std::to_string(entry.file_size());
      text += "\n";
    }
    return text;
  }

  TempDir dir;
  std::string before;
  bool ran = false;
  HookedFileSystem::Hook hook = [](const FsCall&) {};

 private:
  std::optional<HookedFileSystem> hooked_;
};

// "DIR *.NES/ON/B>\...\TMP\quarvo-XXXXXX\~QUARVOF.$$$": the listing's
// name in a directory of its own under TMP, named by its absolute path.
bool namesTheScratchDirectory(const std::string& command, const std::string& start) {
  if (command.rfind(start, 0) != 0) return false;
  const std::string output = command.substr(start.size());
  const std::size_t scratch = output.find("\\TMP\\quarvo-");
  if (output.empty() || output[0] != '\\' || scratch == std::string::npos) return false;
  const std::string rest = output.substr(scratch + 12);  // "XXXXXX\~QUARVOF.$$$"
  return rest.size() == 19 && rest[6] == '\\' &&
         (rest.substr(7) == "~QUARVOD.$$$" || rest.substr(7) == "~QUARVOF.$$$") &&
         std::all_of(rest.begin(), rest.begin() + 6, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

TEST_F(ReadOnlyShare, ACheckOfEveryFileGoesAsInAWritableDirectory) {
  const std::vector<std::string> arguments = {"-c:q", "*.NES"};
  const WalkRun shared = run(arguments, "");
  if (!ran) GTEST_SKIP() << "cannot leave root here";
  const WalkRun writable = inWritableDirectory(arguments, "");
  EXPECT_EQ(0, shared.status);
  EXPECT_EQ(writable.status, shared.status);
  EXPECT_EQ(writable.transcript, shared.transcript);
  EXPECT_NE(std::string::npos, shared.transcript.find("Filename: SUPER MARIO BROS. 3 (U).NES")) << shared.transcript;
  EXPECT_EQ(std::string::npos, shared.transcript.find("aborted")) << shared.transcript;
  // The current directory refused the listing; the same command then wrote
  // it into the scratch directory.
  EXPECT_EQ((std::vector<std::string>{"DIR *.NES/ON/B>~QUARVOF.$$$"}), writable.commands);
  ASSERT_EQ(2u, shared.commands.size());
  EXPECT_EQ(writable.commands[0], shared.commands[0]);
  EXPECT_TRUE(namesTheScratchDirectory(shared.commands[1], "DIR *.NES/ON/B>")) << shared.commands[1];
  EXPECT_EQ(before, snapshotOf("SHARE"));
  EXPECT_EQ(std::vector<std::string>{}, namesIn(dir / "TMP")) << "the scratch directory is gone";
}

TEST_F(ReadOnlyShare, AWalkOfDirectoriesGoesAsInAWritableDirectory) {
  const std::vector<std::string> arguments = {"-c:eq", "A?\\*.NES"};
  const WalkRun shared = run(arguments, "");
  if (!ran) GTEST_SKIP() << "cannot leave root here";
  const WalkRun writable = inWritableDirectory(arguments, "");
  EXPECT_EQ(0, shared.status);
  EXPECT_EQ(writable.transcript, shared.transcript);
  EXPECT_NE(std::string::npos, shared.transcript.find("Filename: GAME.NES (73744 Bytes in size)"));
  ASSERT_EQ(4u, shared.commands.size()) << "the directory listing twice, then one file listing each";
  EXPECT_EQ("DIR A?/AD/ON/B/S>~QUARVOD.$$$", shared.commands[0]);
  EXPECT_TRUE(namesTheScratchDirectory(shared.commands[1], "DIR A?/AD/ON/B/S>")) << shared.commands[1];
  EXPECT_TRUE(namesTheScratchDirectory(shared.commands[2], "DIR A1\\*.NES/ON/B>")) << shared.commands[2];
  EXPECT_TRUE(namesTheScratchDirectory(shared.commands[3], "DIR A2\\*.NES/ON/B>")) << shared.commands[3];
  EXPECT_EQ(before, snapshotOf("SHARE"));
  EXPECT_EQ(std::vector<std::string>{}, namesIn(dir / "TMP"));
}

// Nothing else changes: a rebuild must write beside its image, and on a
// read-only share it cannot. Each file ends with the access error; the walk
// goes on to the next.
TEST_F(ReadOnlyShare, ARebuildInTheShareStillEndsWithTheAccessError) {
  const std::vector<std::string> arguments = {"-c:e", "*.NES"};
  const WalkRun shared = run(arguments, "yyyyyy");
  if (!ran) GTEST_SKIP() << "cannot leave root here";
  EXPECT_EQ(1, shared.status);
  EXPECT_EQ(1, countLines(shared.transcript, "Truncate the file? (y/n) y")) << shared.transcript;
  EXPECT_EQ(1, countLines(shared.transcript, "Program aborted abnormally!")) << shared.transcript;
  EXPECT_NE(std::string::npos, shared.transcript.find("Filename: SUPER MARIO BROS. 3 (U).NES")) << "the walk went on";
  EXPECT_EQ(before, snapshotOf("SHARE"));
  EXPECT_EQ(std::vector<std::string>{}, namesIn(dir / "TMP"));
}

// A signal during the walk deletes the listing in the scratch directory and
// the scratch directory itself.
TEST_F(ReadOnlyShare, ASignalLeavesNoScratchDirectory) {
  std::optional<std::vector<std::string>> atTheSignal;
  bool sawTheScratchDirectory = false;
  hook = [&](const FsCall& call) {
    if (atTheSignal || call.when != FsCall::When::kAfter || call.operation != "open for reading" ||
        lastComponent(call.path) != "~QUARVOF.$$$") {
      return;
    }
    sawTheScratchDirectory = namesIn(dir / "TMP").size() == 1;
    removeInterruptFiles();
    atTheSignal = namesIn(dir / "TMP");
    throw FsError(FsErrorClass::kOther, "ended by a signal");
  };
  run({"-c:q", "*.NES"}, "", true);
  if (!ran) GTEST_SKIP() << "cannot leave root here";
  ASSERT_TRUE(atTheSignal) << "the walk never opened its listing";
  EXPECT_TRUE(sawTheScratchDirectory);
  EXPECT_EQ(std::vector<std::string>{}, *atTheSignal);
  EXPECT_EQ(before, snapshotOf("SHARE"));
}

}  // namespace
}  // namespace quarvo::testing
