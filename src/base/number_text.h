#pragma once
// Numbers as the screen shows them.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvo {

// A blank for zero and positive values or "-", then the digits; no 0 before
// the point of a fraction and no point for a whole number: " 12", "-3", " .5",
// " 1.5". printNumber adds one trailing blank.
std::string numberText(double n);

// The digits alone, without the sign position.
std::string digitsText(long long n);

// A file offset in upper-case hex, at least six digits, and "h": "002010h".
std::string offsetText(std::uint64_t offset);

// A size: whole KiB as the count and `kibSuffix` ("256k"), else the bytes and
// `byteSuffix` ("1000 bytes").
std::string sizeText(std::uint64_t bytes, std::string_view kibSuffix, std::string_view byteSuffix);

}  // namespace quarvo
