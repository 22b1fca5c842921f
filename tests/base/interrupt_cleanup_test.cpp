// The table of files that a signal ending the program deletes, and the
// holding back of those signals for a step that must not be cut in two.

#include "base/interrupt_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

volatile sig_atomic_t received = 0;
void noteSignal(int) { received = received + 1; }

TEST(InterruptCleanup, FilesGoFirstThenTheDirectoriesTheyWereIn) {
  TempDir dir;
  dir.write("SCRATCH/A.$$$", {1});
  dir.write("B.$$$", {2});
  dir.write("KEPT.$$$", {3});
  removeDirectoryOnInterrupt(0, (dir / "SCRATCH").string());
  removeOnInterrupt(1, (dir / "SCRATCH/A.$$$").string());
  removeOnInterrupt(2, (dir / "B.$$$").string());
  removeOnInterrupt(3, (dir / "KEPT.$$$").string());
  keepOnInterrupt(3);
  removeInterruptFiles();
  EXPECT_EQ(std::vector<std::string>{"KEPT.$$$"}, dir.names());
  // Every slot was emptied: a second call deletes nothing.
  dir.write("B.$$$", {2});
  removeInterruptFiles();
  EXPECT_TRUE(dir.exists("B.$$$"));
}

TEST(InterruptCleanup, TheLastSlotIsUsable) {
  TempDir dir;
  dir.write("LAST.$$$", {1});
  removeOnInterrupt(kInterruptCleanupSlots - 1, (dir / "LAST.$$$").string());
  removeInterruptFiles();
  EXPECT_FALSE(dir.exists("LAST.$$$"));
}

TEST(InterruptsHeld, AnEndingSignalArrivesWhenTheHoldEnds) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    struct sigaction action {}, previous {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(0, ::sigaction(signal, &action, &previous));
    received = 0;
    {
      const InterruptsHeld held;
      ::raise(signal);
      EXPECT_EQ(0, received) << "held back";
    }
    EXPECT_EQ(1, received) << "arrived at the end of the hold";
    ::sigaction(signal, &previous, nullptr);
  }
}

}  // namespace
}  // namespace quarvo::testing
