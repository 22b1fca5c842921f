/*
 * Finds the last dot with rfind: in "A.B.NES" it is at 3, so four bytes stay, "A.B.".
 */
#include "base/part_base.h"

namespace quarvo {

std::string partBase(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(0, dot + 1));
}

}  // namespace quarvo
