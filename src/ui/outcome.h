#pragma once
// What came of one file: the code a command leaves, which the file's
// completion turns into its one closing message.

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
