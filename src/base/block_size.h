#pragma once
// Data moves through buffers of one size: large enough that a copy costs
// few system calls, small enough that memory stays flat whatever the file.

#include <cstddef>

namespace quarvo {

inline constexpr std::size_t kBlockSize = 64 * 1024;

// A copy the kernel cannot make itself goes through larger blocks: each write
// then covers whole pages of the page cache, whatever the offsets (a copy
// shifted by a 512-byte trainer), and there are few calls.
inline constexpr std::size_t kCopyBlockSize = 1024 * 1024;

}  // namespace quarvo
