#pragma once
// The contents of a file or of a stretch of one, as the tests build and read them.

#include <cstdint>
#include <vector>

namespace quarvo::testing {

using Bytes = std::vector<std::uint8_t>;

}  // namespace quarvo::testing
