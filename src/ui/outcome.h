#pragma once
// What became of one file: what a command returns, and what the run's
// message for the file and its exit status are made of. 53, 64 and 76 are
// the old error numbers of a file not found, a bad file name and a path not
// found.

#include <cstdint>

namespace quarvo {

using Outcome = std::int16_t;
namespace result {
constexpr Outcome kOk = 0;
constexpr Outcome kShowUsage = 1;
constexpr Outcome kNoValidHeader = 2;
constexpr Outcome kNeedsMending = 3;  // listed, with something to mend: no message
constexpr Outcome kFileNotFound = 53;
constexpr Outcome kBadFileName = 64;
constexpr Outcome kPathNotFound = 76;
constexpr Outcome kImageCreated = 128;
constexpr Outcome kAborted = 254;
constexpr Outcome kAbortedAbnormally = 255;
}  // namespace result

}  // namespace quarvo
