#pragma once
// Walks a failure through every step of one run of the program: the run is
// made once to count its file-system operations, then once more for every N
// from 1 to that count with the Nth operation failing, each time in a fresh
// directory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/failing_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

// One run of the program: the directory it starts from, its command line and
// the keys typed.
struct Scenario {
  std::function<void(const TempDir&)> setUp;
  std::vector<std::string> arguments;
  std::string keys;
  bool hardLinks = true;  // false: the file system has none (FAT)
};

// The outcome of one run with one failure.
struct FailedRun {
  std::uint64_t failAt = 0;       // the operation that failed (0: none)
  std::string failedOperation;    // as the double logged it
  int status = 0;
  std::string transcript;
  // "failing operation 7 of 31 (rename A to B)": for SCOPED_TRACE.
  std::string description;
};

// Runs the scenario in `dir` (already set up) with operation `failAt` failing
// with `errorClass`; 0 fails nothing. `total` only goes into the description.
FailedRun runWithFailure(const Scenario& scenario, const TempDir& dir, std::uint64_t failAt,
                         std::uint64_t total, FsErrorClass errorClass = FsErrorClass::kOther,
                         bool sticky = false);

// True when the run ended with the error outcome: "Program aborted
// abnormally!" and exit status 1. A failure in a clean-up that the run could
// do without may let it succeed instead (exit status 0, no such message); the
// caller then checks that it left exactly what an undisturbed run leaves.
// Anything in between fails the test.
bool endedInError(const FailedRun& failed);

// How many operations a run of the scenario makes when nothing fails.
std::uint64_t countOperations(const Scenario& scenario);

// Calls `check` for every N from 1 to countOperations(scenario), after a
// fresh directory was set up and run with the Nth operation failing.
void forEveryFailure(const Scenario& scenario,
                     const std::function<void(const TempDir&, const FailedRun&)>& check,
                     FsErrorClass errorClass = FsErrorClass::kOther, bool sticky = false);

// A test case's label as a gtest name: letters and digits, "_" for the rest.
std::string caseName(const std::string& label);

// A version a file may be in: its label and its bytes (nullopt: no file).
struct Version {
  std::string label;
  std::optional<Bytes> bytes;
};

// The label of the version that `name` in `dir` holds, byte for byte, or a
// description of what it holds instead ("missing", "12345 other bytes").
std::string versionOf(const TempDir& dir, const std::string& name, const std::vector<Version>& versions);

// "~QUARVO.$$$", "~QUARVOB.$$$", "~QUARV07.$$$": a name of the program's
// working files, which a failure that also stops their clean-up may leave.
bool isScratchName(const std::string& name);

// The names in `dir` that are scratch names.
std::vector<std::string> scratchNames(const TempDir& dir);

// The names in `dir` that are not among `expected`.
std::vector<std::string> namesBesides(const TempDir& dir, const std::vector<std::string>& expected);

// Everything in a directory, one line per name, sorted: its kind, and the
// size and a checksum of a plain file or the target of a link. Two snapshots
// are equal when nothing in the directory changed.
std::string snapshot(const TempDir& dir);

}  // namespace quarvo::testing
