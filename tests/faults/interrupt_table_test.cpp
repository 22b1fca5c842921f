// Whole runs of every command that writes working files, undisturbed and
// with each of their file-system operations failing in turn, on a file
// system in memory whose log shows the interrupt table: a working file is
// only ever made while the table holds it, and whatever way the run ends,
// the table holds nothing afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "faults/fault_walk.h"
#include "support/byte_pieces.h"
#include "support/failing_file_system.h"
#include "support/image_builder.h"
#include "support/memory_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Bytes past the pages that the header counts, so that a rebuild with -c:e has something to cut
// off.
const Bytes kFooter = {'D', 'u', 'm', 'p', 'e', 'd'};

struct TableCase {
  const char* label;
  // Called again for every run of the walk, on an empty disk each time, so it may not depend on an
  // earlier call.
  std::function<void(MemoryFileSystem&)> setUp;
  std::vector<std::string> arguments;
  std::string keys;
  // When false, runFailing turns hard links off, and the rebuild has to reach its backup without
  // them.
  bool hardLinks = true;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

void writeImage(MemoryFileSystem& disk, const std::string& path) {
  disk.write(path, ImageBuilder().spellPages("XY XY", "AB").footer(kFooter).build());
}

const TableCase kCases[] = {
    {"a rebuild with a backup", [](auto& disk) { writeImage(disk, "GAME.NES"); }, {"-c:e", "GAME.NES"}, "y"},
    {"a rebuild without hard links", [](auto& disk) { writeImage(disk, "GAME.NES"); }, {"-c:e", "GAME.NES"}, "y",
     false},
    {"a split", [](auto& disk) { writeImage(disk, "GAME.NES"); }, {"-s", "GAME.NES"}, ""},
    {"a join with a made-up header",
     [](auto& disk) {
       // One PRG page and one CHR page with no GAME.HDR beside them, which is what makes the join
       // build a header of its own.
       disk.write("GAME.PRG", Bytes(16384, 1));
       disk.write("GAME.CHR", Bytes(8192, 2));
     },
     {"-j", "GAME.NES"}, "n"},
    {"a join over an image",
     [](auto& disk) {
       writeImage(disk, "GAME.NES");
       disk.write("GAME.HDR", slice(ImageBuilder().build(), 0, 16));
       disk.write("GAME.PRG", Bytes(16384, 1));
       disk.write("GAME.CHR", Bytes(8192, 2));
     },
     {"-j", "GAME.NES"}, "y"},
    {"an apply that makes room for a trainer",
     [](auto& disk) {
       disk.write("GAME.NES", ImageBuilder().build());
       disk.write("GAME.TRN", Bytes(512, 3));
     },
     {"-jt", "GAME.NES"}, ""},
    {"a walk of two directories",
     [](auto& disk) {
       writeImage(disk, "ROMS1\\A.NES");
       writeImage(disk, "ROMS2\\B.NES");
     },
     {"-d:a", "ROMS?\\*.NES"}, ""},
};

// Judges the last component alone, because a walk makes its working files inside the directories
// it visits: "ROMS1\~QUARVO.$$$" counts as "~QUARVO.$$$".
bool isWorkingName(const std::string& path) {
  static const std::set<std::string> names = {"~QUARVOD.$$$", "~QUARVOF.$$$", "~QUARV00.$$$", "~QUARVO.$$$",
                                              "~QUARVOB.$$$"};
  const std::size_t slash = path.find_last_of('\\');
  return names.contains(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The path that a log line makes a new name for: "create P", "open P (new)", "link A P".
std::optional<std::string> madeName(const std::string& line) {
  const auto after = [&](const std::string& prefix) { return line.substr(prefix.size()); };
  if (line.starts_with("create ")) return after("create ");
  // 11 is "open " (5) plus " (new)" (6): "open A (new)" has 12 characters and leaves "A".
  if (line.starts_with("open ") && line.ends_with(" (new)")) return after("open ").substr(0, line.size() - 11);
  // Splits at the first space after the prefix, so "link A.NES B.BAK" gives "B.BAK". This holds as
  // long as the first path has no space in it.
  if (line.starts_with("link ")) return after("link ").substr(after("link ").find(' ') + 1);
  return std::nullopt;
}

// Replays the table along the log: every working file made while it is in
// the table, and the table empty at the end.
void expectEveryWorkingFileGuarded(const MemoryFileSystem& disk) {
  // Rebuilt from the log because the order matters: the disk's own table shows just the state at
  // the end, not whether an entry came before its file.
  std::map<std::string, std::string> table;  // slot -> path
  int made = 0;
  for (const std::string& line : disk.log()) {
    if (line.starts_with("on interrupt remove ")) {
      // 20 is the length of the prefix. The slot runs up to the next space and the rest is the
      // path; a slot registered twice holds the later path.
      const std::string rest = line.substr(20);
      const std::size_t space = rest.find(' ');
      table[rest.substr(0, space)] = rest.substr(space + 1);
    } else if (line.starts_with("on interrupt keep ")) {
      table.erase(line.substr(18));
    } else if (const auto path = madeName(line); path && isWorkingName(*path)) {
      ++made;
      bool held = false;
      // Any slot will do, but the whole path must match, directory included.
      for (const auto& [slot, registered] : table) held = held || registered == *path;
      EXPECT_TRUE(held) << "\"" << line << "\" while the table does not hold it";
    }
  }
  // The text after << is evaluated only when the check fails, so begin() is not dereferenced on an
  // empty table.
  EXPECT_TRUE(disk.removedOnInterrupt().empty()) << disk.removedOnInterrupt().begin()->second << " is still held";
  EXPECT_TRUE(table.empty());
}

struct TableRun {
  int status;
  std::uint64_t operations;
  std::string transcript;
};

// Numbering starts at 1, and a failAt of 0 lets every operation through. The returned count tells
// the caller how far to walk.
TableRun runFailing(const TableCase& c, MemoryFileSystem& disk, std::uint64_t failAt) {
  c.setUp(disk);
  // The set-up writes straight to the disk, ahead of the failing layer: its operations are not
  // counted, and its log lines are dropped here.
  disk.clearLog();
  QuarvoRun run(disk);
  FailingFileSystem failing(disk);
  failing.failAt(failAt);
  if (!c.hardLinks) failing.withoutHardLinks();
  run.useFileSystem(failing);
  run.keys().type(c.keys);
  const int status = run.run(c.arguments);
  return {status, failing.operations(), run.transcript()};
}

class InterruptTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(InterruptTable, HoldsEachWorkingFileForItsLifeAndNothingAfterAnyRun) {
  const TableCase& c = GetParam();
  MemoryFileSystem undisturbed;
  const TableRun whole = runFailing(c, undisturbed, 0);
  ASSERT_EQ(0, whole.status) << whole.transcript;
  expectEveryWorkingFileGuarded(undisturbed);
  const std::vector<std::string> changes = undisturbed.changes();
  // Without a working file in the log the guard check would pass with nothing to look at.
  ASSERT_TRUE(std::any_of(changes.begin(), changes.end(), [](const std::string& line) {
    const auto path = madeName(line);
    return path && isWorkingName(*path);
  })) << "the run makes no working file";
  // Up to its failing operation a run repeats the undisturbed one, so each n up to the count is
  // reached.
  for (std::uint64_t n = 1; n <= whole.operations; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(whole.operations));
    MemoryFileSystem disk;
    // The status is ignored on purpose: whether the program recovers or gives up, the table has to
    // be empty.
    runFailing(c, disk, n);
    expectEveryWorkingFileGuarded(disk);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, InterruptTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return caseName(info.param.label); });

}  // namespace
}  // namespace quarvo::testing
