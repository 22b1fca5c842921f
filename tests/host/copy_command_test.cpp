/*
 * Runs copyBinary on real files in a temporary directory and compares the bytes, names and
 * permissions it leaves. Calls go through a FailingFileSystem laid over the POSIX one, so the same
 * set-up can copy normally or fail at a chosen point. Test files are written and read back through
 * the directory object, past that layer, so an armed fault hits only the copy. Checks of the
 * directory's names also catch a working file left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "support/byte_pieces.h"
#include "support/failing_file_system.h"

namespace quarvo::testing {
namespace {

// The members depend on each other in the order declared: posix takes its directory from dir, and
// fs wraps posix. Reordering them would use an object before it is built.
class CopyBinary : public ::testing::Test {
 protected:
  TempDir dir;
  PosixFileSystem posix{PosixFileSystem::Options{dir.path().string(), {}}};
  FailingFileSystem fs{posix};
};

// Sizes around the 64 KiB blocks, an empty source and a source named twice.
TEST_F(CopyBinary, ConcatenatesTheSourcesInOrder) {
  // The lengths are one block and 17 bytes, a single byte, and exactly three blocks. A.BIN is
  // named twice, so its second reading must start again from the first byte.
  const Bytes a = pattern(65536 + 17, 1), b = pattern(1, 2), c = pattern(3 * 65536, 3);
  dir.write("A.BIN", a);
  dir.write("B.BIN", b);
  dir.write("C.BIN", c);
  dir.write("EMPTY.BIN", {});
  copyBinary(fs, {{"C.BIN", "A.BIN", "EMPTY.BIN", "B.BIN", "A.BIN"}, "OUT.NES"});
  EXPECT_EQ(concat({c, a, b, a}), dir.read("OUT.NES"));
  EXPECT_EQ((std::vector<std::string>{"A.BIN", "B.BIN", "C.BIN", "EMPTY.BIN", "OUT.NES"}), dir.names());
}

// Each list element is one whole name. Blanks and plus signs belong to it and must not split it as
// they would on a COPY command line.
TEST_F(CopyBinary, NamesWithBlanksAndPlusSigns) {
  dir.write("MY GAME.HDR", pattern(16, 1));
  dir.write("A+B.PRG", pattern(100, 2));
  copyBinary(fs, {{"MY GAME.HDR", "A+B.PRG"}, "MY GAME+1.NES"});
  EXPECT_EQ(concat({pattern(16, 1), pattern(100, 2)}), dir.read("MY GAME+1.NES"));
}

// The destination keeps its name as spelt on disk and its mode bits.
TEST_F(CopyBinary, ReplacesAnExistingDestinationUnderItsOwnName) {
  dir.write("A.BIN", pattern(10, 1));
  dir.write("game.nes", pattern(50000, 2));
  const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::permissions(dir / "game.nes", ownerOnly);
  // The names differ in case only, so on a case-sensitive disk a second file could appear. The old
  // content is 50000 bytes and the new 10, so any tail left over would show as well.
  copyBinary(fs, {{"A.BIN"}, "GAME.NES"});
  EXPECT_EQ((std::vector<std::string>{"A.BIN", "game.nes"}), dir.names());
  EXPECT_EQ(pattern(10, 1), dir.read("game.nes"));
  EXPECT_EQ(ownerOnly, std::filesystem::status(dir / "game.nes").permissions());
}

TEST_F(CopyBinary, DestinationMayBeOneOfTheSources) {
  dir.write("A.BIN", pattern(70000, 1));
  dir.write("B.BIN", pattern(9, 2));
  // Emptying the destination before reading would lose the first source. At 70000 bytes it is
  // longer than one block, so having read just its first block would not save it.
  copyBinary(fs, {{"A.BIN", "B.BIN"}, "A.BIN"});
  EXPECT_EQ(concat({pattern(70000, 1), pattern(9, 2)}), dir.read("A.BIN"));
}

TEST_F(CopyBinary, IntoAnotherDirectory) {
  dir.write("A.BIN", pattern(10, 1));
  dir.write("SUB/KEEP", {});
  copyBinary(fs, {{"A.BIN"}, "SUB\\OUT.NES"});
  EXPECT_EQ(pattern(10, 1), dir.read("SUB/OUT.NES"));
  EXPECT_EQ((std::vector<std::string>{"A.BIN", "SUB"}), dir.names());
}

// Whatever fails, the destination is as it was and no other file is left.
TEST(CopyBinaryFailure, LeavesTheDestinationAsItWas) {
  struct Fault {
    const char* label;
    bool destinationExists;
    // A plain function pointer, so the lambdas used for it must not capture anything; they get the
    // directory and file system of the current round instead.
    void (*arm)(TempDir&, FailingFileSystem&);
  };
  const auto missingSource = [](TempDir& d, FailingFileSystem&) { std::filesystem::remove(d / "B.BIN"); };
  const auto unreadableSource = [](TempDir&, FailingFileSystem& f) { f.failReadsOf("B.BIN"); };
  // The limit lies between the 65536 bytes of A.BIN and the 131072 of both sources, so the copy
  // fails after the first source has gone through.
  const auto diskFull = [](TempDir&, FailingFileSystem& f) { f.runOutOfSpaceAfter(70000); };
  const Fault faults[] = {
      {"missing source", true, missingSource},
      {"missing source, no destination", false, missingSource},
      {"unreadable source", true, unreadableSource},
      {"unreadable source, no destination", false, unreadableSource},
      {"disk full", true, diskFull},
      {"disk full, no destination", false, diskFull},
      {"read-only destination", true,
       [](TempDir& d, FailingFileSystem&) {
         // On POSIX, renaming over a file needs write permission on its directory, not on the
         // file. The refusal expected here therefore has to come from looking at the destination's
         // own permissions.
         std::filesystem::permissions(d / "OUT.NES", std::filesystem::perms::owner_read);
       }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.label);
    TempDir dir;
    PosixFileSystem posix{PosixFileSystem::Options{dir.path().string(), {}}};
    FailingFileSystem fs{posix};
    dir.write("A.BIN", pattern(65536, 1));
    dir.write("B.BIN", pattern(65536, 2));
    if (fault.destinationExists) dir.write("OUT.NES", pattern(20, 3));
    fault.arm(dir, fs);
    // Taken after the fault is armed, because the missing-source case itself removes B.BIN.
    const std::vector<std::string> before = dir.names();
    EXPECT_THROW(copyBinary(fs, {{"A.BIN", "B.BIN"}, "OUT.NES"}), FsError);
    EXPECT_EQ(before, dir.names());
    if (fault.destinationExists) {
      EXPECT_EQ(pattern(20, 3), dir.read("OUT.NES"));
    }
  }
}

TEST_F(CopyBinary, DirectoryAsDestinationIsAnAccessError) {
  dir.write("A.BIN", pattern(10, 1));
  dir.write("OUT.NES/KEEP", {});
  try {
    copyBinary(fs, {{"A.BIN"}, "OUT.NES"});
    // Reached only if nothing was thrown; without it a copy that succeeded would pass unnoticed.
    FAIL() << "copied onto a directory";
  } catch (const FsError& error) {
    EXPECT_EQ(FsErrorClass::kAccess, error.errorClass());
  }
}

}  // namespace
}  // namespace quarvo::testing
