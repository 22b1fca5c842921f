// Host names that a DOS-style walk cannot carry or show as they are: a line
// end inside a name would split its listing line, a backslash would read as a
// directory, a wildcard or a control character is no file name at all, and
// bytes that are no UTF-8 have no character to show. A wildcard walk over
// them must stay in its directory, touch no file it cannot name exactly, and
// still do its work on the others.

#include <gtest/gtest.h>

#include <set>

#include "faults/fault_walk.h"

namespace quarvo::testing {
namespace {

const Bytes kOld = makeImage({.prgPages = 1, .chrPages = 1, .footer = Bytes(29, 0xAB)});
const Bytes kTruncated(kOld.begin(), kOld.end() - 29);

TEST(HostNames, AWalkPassesOverNamesItCannotCarryAndTruncatesTheRest) {
  const std::vector<std::string> awkward = {"GAME\rCR.NES", "GAME\nLF.NES", "BACK\\SLASH.NES",
                                            "STAR*.NES",    "CTRL\x01.NES",  "NEST"};
  const std::vector<std::string> plain = {"OK.NES", "BL ANK.NES", "G\xE9ME.NES"};
  TempDir dir;
  for (const auto& name : awkward) dir.write(name == "NEST" ? "NEST/INNER.NES" : name, kOld);
  for (const auto& name : plain) dir.write(name, kOld);
  // Below the directory: what the backslash name, read as a path, would reach.
  dir.write("BACK/SLASH.NES", kOld);

  QuarvoRun run(dir.path());
  // With W each file's truncation question and the prompt after it take a key.
  run.keys().type(std::string(40, 'y'));
  run.run({"-c:ew", "*.NES"});

  for (const auto& name : awkward) {
    const std::string path = name == "NEST" ? "NEST/INNER.NES" : name;
    EXPECT_EQ("old", versionOf(dir, path, {{"old", kOld}})) << caseName(name);
  }
  EXPECT_EQ("old", versionOf(dir, "BACK/SLASH.NES", {{"old", kOld}}));
  for (const auto& name : plain) {
    EXPECT_EQ("truncated", versionOf(dir, name, {{"old", kOld}, {"truncated", kTruncated}})) << caseName(name);
  }
  EXPECT_EQ("old", versionOf(dir, "OK.BAK", {{"old", kOld}}));
  EXPECT_EQ("old", versionOf(dir, "BL ANK.BAK", {{"old", kOld}}));
  // Every other new name is a backup holding the old image: nothing half-made, nothing lost.
  std::vector<std::string> known = {"OK.BAK", "BL ANK.BAK", "BACK"};
  for (const auto& name : awkward) known.push_back(name);
  for (const auto& name : plain) known.push_back(name);
  const std::vector<std::string> others = namesBesides(dir, known);
  ASSERT_EQ(1u, others.size()) << "the backup of the name that is no UTF-8, and nothing else\n"
                               << run.transcript();
  EXPECT_EQ("old", versionOf(dir, others[0], {{"old", kOld}}));
}

}  // namespace
}  // namespace quarvo::testing
