#pragma once
// Reading the values of database files: hex sums, decimal counts, sizes,
// flags, and the 16 header bytes of a DAT's header attribute. Every reader
// takes its values through these, so they agree on what they accept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"  // the letters of database values compare as ASCII, whatever the locale
#include "gamedb/game_database.h"

namespace quarvo {

// One to eight hex digits, either case.
std::optional<std::uint32_t> parseCrc32(std::string_view text);
// Exactly forty hex digits, either case.
std::optional<Sha1Bytes> parseSha1(std::string_view text);
// Decimal digits only, at most `limit`.
std::optional<std::uint64_t> parseDecimal(std::string_view text, std::uint64_t limit);
// A count of bytes: decimal digits, at most 2^48 (far above any ROM, far below overflow).
std::optional<std::uint64_t> parseByteCount(std::string_view text);
// "256k" (KiB, either case) or a plain count of bytes.
std::optional<std::uint64_t> parseSize(std::string_view text);
// "1" or "true" (any case).
bool isTrue(std::string_view value);
// 16 bytes as hex pairs, with or without blanks between them ("4E 45 53 1A ...").
std::optional<DatabaseHeader> parseHeaderBytes(std::string_view text);

// The text in double quotes, for messages.
std::string quoted(std::string_view text);

}  // namespace quarvo
