/*
 * Injects failures into runs of the program and describes what they leave on the disk.
 * forEveryFailure takes the total from countOperations, then sets up a new directory for each n
 * and hands it, with the outcome of runWithFailure, to the caller's check. The counting run and
 * the failing runs must use the same set-up, keys, arguments and hard-link setting, or the Nth
 * operation of one is not the Nth of the other. The directory helpers keep no state between calls
 * and read what is on the disk at that moment.
 */
#include "faults/fault_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace quarvo::testing {

FailedRun runWithFailure(const Scenario& scenario, const TempDir& dir, std::uint64_t failAt,
                         std::uint64_t total, FsErrorClass errorClass, bool sticky) {
  QuarvoRun run(dir.path());
  FailingFileSystem failing(run.hostFileSystem());
  if (!scenario.hardLinks) failing.withoutHardLinks();
  failing.failAt(failAt, errorClass, sticky);
  run.useFileSystem(failing);
  run.keys().type(scenario.keys);

  FailedRun outcome;
  outcome.failAt = failAt;
  outcome.status = run.run(scenario.arguments);
  outcome.transcript = run.transcript();
  outcome.failedOperation = failing.failedOperation();
  outcome.description = "failing operation " + std::to_string(failAt) + " of " + std::to_string(total) +
                        " (" + outcome.failedOperation + ")\n" + outcome.transcript;
  return outcome;
}

bool endedInError(const FailedRun& failed) {
  const bool message = failed.transcript.find("Program aborted abnormally!\n") != std::string::npos;
  EXPECT_FALSE(failed.failedOperation.empty()) << "the run never got to the failure";
  // Status 0 with the message printed does not return here: it goes on to the check for status 1
  // and fails the test there.
  if (failed.status == 0 && !message) return false;
  EXPECT_TRUE(message) << "exit status " << failed.status << " without the error message";
  EXPECT_EQ(1, failed.status);
  return true;
}

std::uint64_t countOperations(const Scenario& scenario) {
  TempDir dir;
  scenario.setUp(dir);
  QuarvoRun run(dir.path());
  FailingFileSystem counting(run.hostFileSystem());
  if (!scenario.hardLinks) counting.withoutHardLinks();
  run.useFileSystem(counting);
  run.keys().type(scenario.keys);
  run.run(scenario.arguments);
  return counting.operations();
}

void forEveryFailure(const Scenario& scenario,
                     const std::function<void(const TempDir&, const FailedRun&)>& check,
                     FsErrorClass errorClass, bool sticky) {
  const std::uint64_t total = countOperations(scenario);
  // Starts at 1 because 0 means that nothing fails. A scenario that makes no operation never
  // reaches check.
  for (std::uint64_t n = 1; n <= total; ++n) {
    TempDir dir;
    scenario.setUp(dir);
    check(dir, runWithFailure(scenario, dir, n, total, errorClass, sticky));
  }
}

std::string caseName(const std::string& label) {
  std::string name;
  // isalnum is undefined for a negative value, which a plain char above 127 can be; hence the
  // cast.
  for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::string versionOf(const TempDir& dir, const std::string& name, const std::vector<Version>& versions) {
  // Stays empty for a missing file, and so equals a version whose bytes are nullopt. If two
  // versions hold the same bytes, the label of the first is returned.
  std::optional<Bytes> held;
  if (dir.exists(name)) held = dir.read(name);
  for (const auto& version : versions) {
    if (version.bytes == held) return version.label;
  }
  return held ? std::to_string(held->size()) + " other bytes" : "missing";
}

bool isScratchName(const std::string& name) {
  // Prefix and ending take 6 + 4 characters, so from 10 on they cannot overlap. The length is
  // tested first because size() - 4 would wrap around for a shorter name.
  return name.size() >= 10 && name.rfind("~QUARV", 0) == 0 && name.compare(name.size() - 4, 4, ".$$$") == 0;
}

std::vector<std::string> scratchNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& name : dir.names()) {
    if (isScratchName(name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> namesBesides(const TempDir& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> others;
  for (const auto& name : dir.names()) {
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
  }
  return others;
}

std::string snapshot(const TempDir& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> lines;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // The mode holds the file type and the permissions, so a chmod shows up too. Directories and
    // special files get this part alone.
    std::string line = "mode " + std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      // FNV-1a over the bytes: enough to see that a file changed.
      std::uint64_t hash = 1469598103934665603ull;
      for (std::uint8_t byte : dir.read(name)) hash = (hash ^ byte) * 1099511628211ull;
      line += " size " + std::to_string(st.st_size) + " hash " + std::to_string(hash);
    } else if (S_ISLNK(st.st_mode)) {
      line += " -> " + fs::read_symlink(entry.path()).string();
    }
    // directory_iterator promises no order; the map sorts the lines by name, which makes two
    // snapshots comparable as text.
    lines[name] = line;
  }
  std::string text;
  for (const auto& [name, line] : lines) text += name + ": " + line + "\n";
  return text;
}

}  // namespace quarvo::testing
