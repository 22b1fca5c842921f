#pragma once
// A key press as the PC keyboard reports it: its scan code and, for keys that
// have one, its character (0 for the extended keys such as the arrows).

#include <cstdint>

namespace quarvo {

struct Key {
  int scan = 0;
  int ch = 0;
  bool operator==(const Key&) const = default;
};

// Scan codes the program acts on.
namespace scan {
constexpr int kEsc = 1;
constexpr int kDigit1 = 2;   // 2..10 are the digits 1..9
constexpr int kDigit0 = 11;
constexpr int kBackspace = 14;
constexpr int kTab = 15;
constexpr int kQ = 16;
constexpr int kR = 19;
constexpr int kY = 21;
constexpr int kP = 25;
constexpr int kEnter = 28;
constexpr int kS = 31;
constexpr int kN = 49;
constexpr int kSpace = 57;
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPageUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPageDown = 81;
constexpr int kKeypadEnter = 224;
}  // namespace scan

// The key that types a character on a US PC keyboard (letters by key, either
// case; shifted symbols on their key); {0, ch} when no key types it.
Key keyForCharacter(unsigned char ch);

}  // namespace quarvo
