// Host names that a DOS disk never had: a line end, a backslash, a colon,
// a wildcard or a control character inside a name, bytes that are no UTF-8.
// A wildcard walk takes each of them by its exact bytes: it stays in its
// directory (a backslash in a name leads nowhere), touches the file it names
// and no other, and leaves the backup beside it under its own bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "faults/fault_walk.h"

namespace quarvo::testing {
namespace {

const Bytes kOld = makeImage({.prgPages = 1, .chrPages = 1, .footer = Bytes(29, 0xAB)});
const Bytes kTruncated(kOld.begin(), kOld.end() - 29);

TEST(HostNames, AWalkTakesEveryNameByItsBytesAndStaysInItsDirectory) {
  const std::vector<std::string> names = {"GAME\rCR.NES", "GAME\nLF.NES", "BACK\\SLASH.NES", "STAR*.NES",
                                          "Q?.NES",        "COLON:.NES",   "CTRL\x01.NES",   "TAB\t.NES",
                                          "ESC\x1B.NES",   "UP\x1E.NES",   "OK.NES",         "BL ANK.NES",
                                          "G\xE9ME.NES"};
  TempDir dir;
  for (const auto& name : names) dir.write(name, kOld);
  // Below the directory: what the backslash name, read as a path, would
  // reach, and a directory the pattern does not take.
  dir.write("BACK/SLASH.NES", kOld);
  dir.write("NEST/INNER.NES", kOld);

  QuarvoRun run(dir.path());
  // With W each file's truncation question and the prompt after it take a key.
  run.keys().type(std::string(60, 'y'));
  EXPECT_EQ(0, run.run({"-c:ew", "*.NES"})) << run.transcript();

  std::vector<std::string> known = {"BACK", "NEST"};
  for (const auto& name : names) {
    const std::string backup = name.substr(0, name.size() - 3) + "BAK";
    EXPECT_EQ("truncated", versionOf(dir, name, {{"old", kOld}, {"truncated", kTruncated}})) << caseName(name);
    EXPECT_EQ("old", versionOf(dir, backup, {{"old", kOld}})) << caseName(backup);
    known.push_back(name);
    known.push_back(backup);
  }
  EXPECT_EQ("old", versionOf(dir, "BACK/SLASH.NES", {{"old", kOld}}));
  EXPECT_EQ("old", versionOf(dir, "NEST/INNER.NES", {{"old", kOld}}));
  EXPECT_EQ(std::vector<std::string>{}, namesBesides(dir, known)) << "nothing half-made, nothing else\n"
                                                                  << run.transcript();
  // A control character shows as its picture, and moves nothing on the screen.
  EXPECT_NE(std::string::npos, run.transcript().find("Filename: UP\xE2\x96\xB2.NES (")) << run.transcript();
  EXPECT_NE(std::string::npos, run.transcript().find("Filename: GAME\xE2\x97\x99LF.NES (")) << run.transcript();
}

// A wildcard directory takes every directory whatever its name, and the
// walk goes into each by its bytes.
TEST(HostNames, AWalkGoesIntoEveryDirectoryByItsBytes) {
  const std::vector<std::string> directories = {"D\n", "D*", "D\\", "D:", "DX"};
  TempDir dir;
  for (const auto& name : directories) dir.write(name + "/GAME.NES", kOld);
  dir.write("GAME.NES", kOld);  // where "D\\GAME.NES" read as a path would not lead either
  QuarvoRun run(dir.path());
  run.keys().type(std::string(40, 'y'));
  EXPECT_EQ(0, run.run({"-c:ew", "D?\\*.NES"})) << run.transcript();
  for (const auto& name : directories) {
    EXPECT_EQ("truncated", versionOf(dir, name + "/GAME.NES", {{"old", kOld}, {"truncated", kTruncated}}))
        << caseName(name);
    EXPECT_EQ("old", versionOf(dir, name + "/GAME.BAK", {{"old", kOld}})) << caseName(name);
  }
  EXPECT_EQ("old", versionOf(dir, "GAME.NES", {{"old", kOld}}));
}

// A listing for scripts gives each of them by its bytes: rows ended by NUL
// (-l:z) and JSON rows (-l:j) read back to the very names on the disk.
TEST(HostNames, AListingGivesEveryNameByItsBytes) {
  const std::vector<std::string> names = {"l\n.nes", "l\r.nes", "l\t.nes", "l*.nes", "l\\.nes"};
  TempDir dir;
  for (const auto& name : names) dir.write("sub/" + name, kTruncated);
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back("sub/" + name);
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return static_cast<unsigned char>(a[5]) < static_cast<unsigned char>(b[5]);
  });

  QuarvoRun nul(dir.path());
  EXPECT_EQ(0, nul.run({"-l:z", "sub/l*"}));
  std::vector<std::string> paths;
  for (std::size_t at = 0, end; (end = nul.output().find('\0', at)) != std::string::npos; at = end + 1) {
    const std::string row = nul.output().substr(at, end - at);
    paths.push_back(row.substr(row.find(" sub/") + 1));
  }
  EXPECT_EQ(expected, paths) << nul.output();

  QuarvoRun json(dir.path());
  EXPECT_EQ(0, json.run({"-l:j", "sub/l*"}));
  paths.clear();
  for (std::size_t at = 0, end; (end = json.output().find('\n', at)) != std::string::npos; at = end + 1) {
    paths.push_back(nlohmann::json::parse(json.output().substr(at, end - at))["path"].get<std::string>());
  }
  EXPECT_EQ(expected, paths) << json.output();
}

}  // namespace
}  // namespace quarvo::testing
