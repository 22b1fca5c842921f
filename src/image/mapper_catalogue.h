#pragma once
// Names of the cartridge hardware behind each mapper number: the chipset
// padded to 22 characters, then the games that use it.

#include <string_view>

namespace quarvo {

// The text for a mapper number 0-255, or "" when there is none.
std::string_view mapperText(int mapper);

}  // namespace quarvo
