/*
 * Turns header values into the text their rows show, with a fallback for numbers no table names.
 */
#include "image/field_rows.h"

#include "base/number_text.h"

namespace quarvo::field_rows {

std::string nameOf(std::span<const std::string_view> names, int value, std::string_view fallback) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size() && !names[static_cast<std::size_t>(value)].empty()) {
    return std::string(names[static_cast<std::size_t>(value)]);
  }
  return std::string(fallback) + std::to_string(value);
}

std::string areaText(std::uint64_t bytes, std::uint64_t pageSize) {
  const std::string kilobytes = "(" + digitsText(static_cast<long long>(bytes / 1024)) + "kB)";
  if (bytes % pageSize == 0) return numberText(static_cast<double>(bytes / pageSize)) + " " + kilobytes;
  // With 16384-byte pages, 40960 bytes is two and a half pages, so the result is " 40960 bytes
  // (40kB)".
  return " " + std::to_string(bytes) + " bytes" + (bytes % 1024 == 0 ? " " + kilobytes : "");
}

}  // namespace quarvo::field_rows
