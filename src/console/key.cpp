#include "console/key.h"

#include <array>
#include <cctype>

namespace quarvo {
namespace {

// Scan code of each printable ASCII character, 32..126.
constexpr std::array<std::uint8_t, 95> kPrintableScan = {
    57, 2, 40, 4, 5, 6, 8, 40, 10, 11, 9, 13, 51, 12, 52, 53,  // ' ' .. '/'
    11, 2, 3, 4, 5, 6, 7, 8, 9, 10,                            // '0' .. '9'
    39, 39, 51, 13, 52, 53, 3,                                 // ':' .. '@'
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,        // 'A' .. 'M'
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,        // 'N' .. 'Z'
    26, 43, 27, 7, 12, 41,                                     // '[' .. '`'
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,        // 'a' .. 'm'
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,        // 'n' .. 'z'
    26, 43, 27, 41};                                           // '{' .. '~'

}  // namespace

Key keyForCharacter(unsigned char ch) {
  switch (ch) {
    case 27: return {scan::kEsc, 27};
    case 8: case 127: return {scan::kBackspace, 8};
    case 9: return {scan::kTab, 9};
    case 10: case 13: return {scan::kEnter, 13};
    default: break;
  }
  if (ch >= 32 && ch <= 126) return {kPrintableScan[ch - 32], ch};
  if (ch >= 1 && ch <= 26) {  // Ctrl with a letter: the letter's key
    return {kPrintableScan['A' + ch - 1 - 32], ch};
  }
  return {0, ch};
}

}  // namespace quarvo
