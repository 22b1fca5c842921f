// A failure at every step of a wildcard walk that truncates two images: each
// image is old or new (its backup then complete), the walk's listings never
// outlive the run, and a failing file does not keep the walk from the next.

#include <gtest/gtest.h>

#include "faults/fault_walk.h"

namespace quarvo::testing {
namespace {

const Bytes kOld = makeImage({.prgPages = 1, .chrPages = 1, .footer = Bytes(50, 0xCD)});
const Bytes kNew(kOld.begin(), kOld.end() - 50);

Scenario walkScenario() {
  return Scenario{
      .setUp =
          [](const TempDir& dir) {
            dir.write("A.NES", kOld);
            dir.write("B.NES", kOld);
          },
      .arguments = {"-c:ew", "*.NES"},
      // With W: the first truncation, the key to go on, the second truncation.
      .keys = "yyy",
  };
}

TEST(WalkFaults, EveryFailingStepLeavesEachImageWholeAndNoListingBehind) {
  for (const bool sticky : {false, true}) {
    forEveryFailure(walkScenario(), [&](const TempDir& dir, const FailedRun& failed) {
      SCOPED_TRACE(failed.description);
      endedInError(failed);
      for (const std::string base : {"A", "B"}) {
        const std::string image = versionOf(dir, base + ".NES", {{"old", kOld}, {"new", kNew}});
        const std::string backup = versionOf(dir, base + ".BAK", {{"none", std::nullopt}, {"old", kOld}});
        EXPECT_TRUE(image == "old" || image == "new") << base << " is " << image;
        if (image == "new") {
          EXPECT_EQ("old", backup) << base;
        } else {
          EXPECT_TRUE(backup == "none" || backup == "old") << base << ".BAK is " << backup;
        }
      }
      std::vector<std::string> strays = namesBesides(dir, {"A.NES", "B.NES", "A.BAK", "B.BAK", "~QUARVO.$$$"});
      if (sticky) std::erase_if(strays, isScratchName);
      EXPECT_EQ(std::vector<std::string>{}, strays);
      const std::string& operation = failed.failedOperation;
      const bool inListing = operation.find("~QUARVOD.$$$") != std::string::npos ||
                             operation.find("~QUARVOF.$$$") != std::string::npos ||
                             operation.rfind("look up list", 0) == 0;
      if (!sticky && !inListing) {
        // One failure spoils one file at most: the other is truncated. (A
        // listing that fails ends the walk: there are no names left to take.)
        const bool aDone = dir.exists("A.NES") && dir.read("A.NES") == kNew;
        const bool bDone = dir.exists("B.NES") && dir.read("B.NES") == kNew;
        EXPECT_TRUE(aDone || bDone) << "neither image was truncated";
      }
    }, FsErrorClass::kOther, sticky);
  }
}

}  // namespace
}  // namespace quarvo::testing
