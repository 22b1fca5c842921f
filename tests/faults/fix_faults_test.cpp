// A failure at every step of a fix: whichever operation of the file system
// fails, every image is whole (as it was, or fixed), every image has its one
// line, a change the disk holds is in the log, no working file is left, and
// the undo then puts every image back as it was.

#include <gtest/gtest.h>

#include <sstream>

#include "faults/fault_walk.h"
#include "fixer/fix_fixtures.h"

namespace quarvo::testing {
namespace {

struct FixSet {
  std::vector<SetImage> images;
  std::string database;
};

FixSet smallSet() {
  FixSet set;
  const Game a{.seed = 1, .mapper = 4, .vertical = true};
  const Game b{.seed = 2, .mapper = 1};
  const Game c{.seed = 3, .mapper = 2, .vertical = true};
  const Game d{.seed = 4, .mapper = 3};
  set.database = nstDatabase(nstEntry(a) + nstEntry(b) + nstEntry(c) + nstEntry(d));
  const auto image = [](const std::string& name, const Bytes& before, const Bytes& after, bool backup) {
    return SetImage{name, before, after, "", backup};
  };
  set.images = {
      image("a.nes", rightImage(a).flipBits(6, 0x01).build(), rightImage(a).build(), false),
      image("b.nes", concat({rightImage(b).build(), Bytes{1, 2, 3}}), rightImage(b).build(), true),
      image("c.nes", rightImage(c).build(), rightImage(c).build(), false),
      image("d.nes", rightImage(d).mapper(9).build(), rightImage(d).build(), false),
  };
  return set;
}

// getline drops the line ends; a last line without one still counts, and an empty text gives no
// lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int status;
  std::vector<std::string> lines;
  std::string failed;
};

// With failAt 0 nothing fails, and operations then receives the length of the undisturbed run.
Outcome fixWithFailure(const TempDir& dir, std::uint64_t failAt, std::uint64_t* operations = nullptr) {
  QuarvoRun run(dir.path());
  run.useDatabase((dir / "db.xml").string());
  FailingFileSystem failing(run.hostFileSystem());
  failing.failAt(failAt);
  run.useFileSystem(failing);
  // Braced initialisers are evaluated from left to right, so the run is over before its output and
  // its failed operation are read. The order of Outcome's members therefore matters.
  Outcome outcome{run.run({"-f", "*.nes"}), linesOf(run.output()), failing.failedOperation()};
  if (operations) *operations = failing.operations();
  return outcome;
}

TEST(FixFaults, AFailureAtAnyStepLeavesEveryImageWholeAndTheLogKnowingEveryChange) {
  const FixSet set = smallSet();
  const auto setUp = [&](const TempDir& dir) {
    for (const SetImage& image : set.images) dir.write(image.name, image.before);
    dir.writeText("db.xml", set.database);
  };
  std::uint64_t total = 0;
  {
    TempDir dir;
    setUp(dir);
    ASSERT_EQ(0, fixWithFailure(dir, 0, &total).status);
  }
  // Guards against a walk that proves little: a run with 20 operations or fewer stops the test
  // here.
  ASSERT_GT(total, 20u);
  for (std::uint64_t n = 1; n <= total; ++n) {
    TempDir dir;
    setUp(dir);
    const Outcome outcome = fixWithFailure(dir, n);
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(total) + " (" + outcome.failed +
                 ")");
    // A failure before the log was made leaves none. It then reads as empty, and any changed image
    // fails the search for its log entry below.
    const Bytes logBytes = dir.exists("quarvo-fix.log") ? dir.read("quarvo-fix.log") : Bytes{};
    const std::string log(logBytes.begin(), logBytes.end());
    std::vector<std::string> expectedNames = {"db.xml"};
    if (dir.exists("quarvo-fix.log")) expectedNames.push_back("quarvo-fix.log");
    bool anyFailed = false;
    for (const SetImage& image : set.images) {
      SCOPED_TRACE(image.name);
      expectedNames.push_back(image.name);
      const Bytes now = dir.read(image.name);
      // Judged by the bytes on the disk, not by what the run printed. For c.nes before and after
      // are the same, so it never counts as changed, and a "fixed" line about it would fail the
      // test.
      const bool changed = now != image.before;
      EXPECT_TRUE(!changed || now == image.after) << "whole: as it was or fixed";
      if (changed) {
        EXPECT_NE(std::string::npos, log.find(" fixed " + image.name + ": ")) << "a change the log knows";
      }
      // (A failure of the last rename leaves the old file under both names.)
      if (image.backup && dir.exists(image.backupName())) {
        // A missing backup is accepted, since the failure may have come before it was made, but
        // one that exists must hold the original bytes.
        EXPECT_EQ(image.before, dir.read(image.backupName()));
        expectedNames.push_back(image.backupName());
      }
      int lines = 0;
      for (const std::string& line : outcome.lines) {
        if (line.find(" " + image.name) == std::string::npos) continue;
        ++lines;
        // Collected over all four images, because the exit status belongs to the whole run: one
        // "failed" line is enough to require status 1.
        anyFailed = anyFailed || line.starts_with("failed ");
        if (line.starts_with("fixed ")) {
          EXPECT_TRUE(changed) << line;
        }
      }
      EXPECT_LE(lines, 1) << "one line an image";
    }
    // The vectors are compared element by element, and the names were added in the order of the
    // set with the log and database in front, so they need sorting first.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(expectedNames, dir.names()) << "no working file is left";
    if (anyFailed) {
      EXPECT_EQ(1, outcome.status);
    }

    // The undo gets no failing file system, so nothing is injected here. It works on whatever the
    // failed fix left behind, and must give the original bytes for images that were changed and
    // for those that were not.
    QuarvoRun undo(dir.path());
    undo.run({"-u"});
    for (const SetImage& image : set.images) {
      EXPECT_EQ(image.before, dir.read(image.name)) << image.name << " back as it was\n" << undo.output();
    }
  }
}

}  // namespace
}  // namespace quarvo::testing
