/*
 * Turns the text of database values into numbers, digests and header bytes, and gives nullopt for
 * text that does not fit the form. The hex parsers share one table of digit values, and the
 * decimal ones all come down to parseDecimal with a limit. Signs, prefixes and blanks are refused,
 * except for spaces between header bytes, so callers pass the bare value and word their own
 * message when nothing comes back.
 */
#include "gamedb/database_values.h"

#include <array>

namespace quarvo {

namespace {

// The value of each byte as a hex digit, -1 for one that is none: a table,
// since the databases hold tens of thousands of sums.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  return values;
}();

// Without the cast, a byte above 0x7F would be a negative index where char is signed.
int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

constexpr std::uint64_t kLargestByteCount = std::uint64_t{1} << 48;

}  // namespace

std::optional<std::uint32_t> parseCrc32(std::string_view text) {
  // Eight digits fill the 32 bits exactly, so the shift below loses none; shorter text reads as if
  // it had leading zeros.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<Sha1Bytes> parseSha1(std::string_view text) {
  Sha1Bytes out{};
  if (text.size() != out.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int high = hexValue(text[2 * i]);
    const int low = hexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return out;
}

std::optional<std::uint64_t> parseDecimal(std::string_view text, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value can neither pass the limit nor wrap. With limit 15
    // and value 1, digit 5 passes as (15 - 5) / 10 is 1; digit 6 fails as (15 - 6) / 10 is 0.
    if (digit > limit || value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> parseByteCount(std::string_view text) { return parseDecimal(text, kLargestByteCount); }

std::optional<std::uint64_t> parseSize(std::string_view text) {
  if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
    // The limit is divided too, so the product stays within 2^48. "256k" gives 262144; a lone "k"
    // leaves empty text, which parseDecimal refuses.
    const auto kib = parseDecimal(text.substr(0, text.size() - 1), kLargestByteCount / 1024);
    if (!kib) return std::nullopt;
    return *kib * 1024;
  }
  return parseByteCount(text);
}

bool isTrue(std::string_view value) { return value == "1" || sameIgnoringCase(value, "true"); }

std::optional<DatabaseHeader> parseHeaderBytes(std::string_view text) {
  DatabaseHeader bytes{};
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // Refuses a seventeenth byte before it is written, and a last digit without its partner.
    if (count == bytes.size() || i + 1 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i]);
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[count++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  if (count != bytes.size()) return std::nullopt;
  return bytes;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace quarvo
