#pragma once
// Data moves through buffers of one size: large enough that a copy costs
// few system calls, small enough that memory stays flat whatever the file.

#include <cstddef>

namespace quarvo {

inline constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace quarvo
