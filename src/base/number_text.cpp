/*
 * Turns numbers into display text: signed values, plain digits, sizes and hexadecimal offsets.
 */
#include "base/number_text.h"

#include <cmath>
#include <cstdio>

namespace quarvo {

std::string numberText(double n) {
  std::string sign = std::signbit(n) && n != 0 ? "-" : " ";
  const double magnitude = std::fabs(n);
  char buffer[64];
  // Whole numbers skip the seven-digit rounding: 12345678 keeps all its digits. The limit also
  // keeps the cast within long long.
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) return sign + std::to_string(static_cast<long long>(magnitude));
  // Seven significant digits, as a single-precision value shows.
  std::snprintf(buffer, sizeof buffer, "%.7g", magnitude);
  std::string digits = buffer;
  if (digits.find('e') == std::string::npos && digits.find('.') != std::string::npos) {
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
  }
  // The zero before the point is dropped: 0.25 gives " .25" and -0.25 gives "-.25".
  if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
  return sign + digits;
}

std::string digitsText(long long n) { return std::to_string(n); }

// 40960 gives "40" with the KiB suffix, 1536 stays "1536" with the byte suffix.
std::string sizeText(std::uint64_t bytes, std::string_view kibSuffix, std::string_view byteSuffix) {
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + std::string(kibSuffix);
  return std::to_string(bytes) + std::string(byteSuffix);
}

// Digits are put in front from the lowest up, zero-padded to six: 16 gives "000010h"; larger
// offsets grow longer.
std::string offsetText(std::uint64_t offset) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[offset & 0xF]);
    offset >>= 4;
  } while (offset != 0 || out.size() < 6);
  return out + "h";
}

}  // namespace quarvo
