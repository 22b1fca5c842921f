/*
 * Keeps the distinct runs of high bytes from noted names in one process-wide set, to be looked up
 * by whole run.
 */
#include "base/host_names.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace quarvo {
namespace {

// Where char is signed, bytes from 0x80 up are negative and would fail the comparison without the
// cast.
bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

std::unordered_set<std::string>& hostRuns() {
  static std::unordered_set<std::string> runs;
  return runs;
}

}  // namespace

// "a\xC3\xA9b" notes the one run C3 A9; high characters side by side join into a single run.
void noteHostName(std::string_view hostName) {
  std::size_t i = 0;
  while (true) {
    const auto start = std::find_if(hostName.begin() + static_cast<std::ptrdiff_t>(i), hostName.end(), isHigh);
    if (start == hostName.end()) return;
    const auto end = std::find_if_not(start, hostName.end(), isHigh);
    hostRuns().emplace(start, end);
    i = static_cast<std::size_t>(end - hostName.begin());
  }
}

void forgetHostNames() { hostRuns().clear(); }

bool anyHostNames() { return !hostRuns().empty(); }

bool isHostNameRun(std::string_view run) { return hostRuns().contains(std::string(run)); }

}  // namespace quarvo
