#include "console/key_decoder.h"

#include <array>
#include <charconv>
#include <vector>

#include "base/cp437.h"

namespace quarvo {
namespace {

constexpr char kEsc = 0x1B;
// A sequence that has not ended after this many bytes is garbage: it is
// consumed as one unknown key rather than held for ever.
constexpr std::size_t kLongestSequence = 32;

// PC scan codes of the keys that only escape sequences deliver.
constexpr int kF1 = 59;  // F1..F10 are 59..68
constexpr int kF11 = 133;
constexpr int kF12 = 134;
constexpr int kHome = 71;
constexpr int kPageUp = 73;
constexpr int kKeypad5 = 76;
constexpr int kEnd = 79;
constexpr int kPageDown = 81;
constexpr int kInsert = 82;
constexpr int kDelete = 83;

constexpr Key extended(int scanCode) { return Key{scanCode, 0}; }

// The keys of "CSI n ~" (xterm, tmux/screen, Linux console, rxvt), by n.
struct NumberedKey {
  int number;
  int scanCode;
};
constexpr std::array<NumberedKey, 22> kTildeKeys = {{
    {1, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd}, {5, kPageUp}, {6, kPageDown},
    {7, kHome}, {8, kEnd},  // rxvt
    {11, kF1}, {12, kF1 + 1}, {13, kF1 + 2}, {14, kF1 + 3}, {15, kF1 + 4},
    {17, kF1 + 5}, {18, kF1 + 6}, {19, kF1 + 7}, {20, kF1 + 8}, {21, kF1 + 9},
    {23, kF11}, {24, kF12},
    {25, 0}, {26, 0},  // shifted function keys of the Linux console: unknown
}};

// The keys of "CSI [mods] X" and "SS3 [mods] X" that both forms share, by X.
struct LetterKey {
  char final;
  Key key;
};
constexpr std::array<LetterKey, 17> kLetterKeys = {{
    {'A', extended(scan::kUp)}, {'B', extended(scan::kDown)},
    {'C', extended(scan::kRight)}, {'D', extended(scan::kLeft)},
    // rxvt sends the shifted (CSI) and control (SS3) arrows in lower case.
    {'a', extended(scan::kUp)}, {'b', extended(scan::kDown)},
    {'c', extended(scan::kRight)}, {'d', extended(scan::kLeft)},
    {'H', extended(kHome)}, {'F', extended(kEnd)},
    {'E', extended(kKeypad5)}, {'G', extended(kKeypad5)},
    {'P', extended(kF1)}, {'Q', extended(kF1 + 1)}, {'R', extended(kF1 + 2)}, {'S', extended(kF1 + 3)},
    {'Z', extended(scan::kTab)},  // Shift-Tab: the Tab key
}};

// The numeric keypad in application mode (SS3 j..y and M), as the PC
// keyboard reports it with Num Lock on: the digits on the keypad keys' own
// scan codes (so keypad 8 is the Up key), keypad Enter and "/" as the
// extended 224.
constexpr std::array<LetterKey, 17> kKeypadKeys = {{
    {'M', {scan::kKeypadEnter, '\r'}},
    {'j', {55, '*'}}, {'k', {78, '+'}}, {'l', {51, ','}}, {'m', {74, '-'}},
    {'n', {kDelete, '.'}}, {'o', {scan::kKeypadEnter, '/'}},
    {'p', {kInsert, '0'}}, {'q', {kEnd, '1'}}, {'r', {scan::kDown, '2'}},
    {'s', {kPageDown, '3'}}, {'t', {scan::kLeft, '4'}}, {'u', {kKeypad5, '5'}},
    {'v', {scan::kRight, '6'}}, {'w', {kHome, '7'}}, {'x', {scan::kUp, '8'}},
    {'y', {kPageUp, '9'}},
}};

template <std::size_t N>
std::optional<Key> findLetter(const std::array<LetterKey, N>& table, char final) {
  for (const auto& entry : table) {
    if (entry.final == final) return entry.key;
  }
  return std::nullopt;
}

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The key of one byte below 0x80. NUL is what Ctrl-Space sends.
Key plainKey(unsigned char b) {
  if (b == 0) return extended(scan::kSpace);
  return keyForCharacter(b);
}

// The key of a character code that a CSI-u or modifyOtherKeys report names.
Key characterKey(int code) {
  if (code > 0 && code < 0x80) return plainKey(static_cast<unsigned char>(code));
  return KeyDecoder::kUnknownKey;
}

// "1;5" -> {1, 5}; an empty field is 0. Sub-parameters after ':' are dropped.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    std::string_view field = parameters.substr(start, end - start);
    field = field.substr(0, field.find(':'));
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    out.push_back(value);
    if (end == parameters.size()) return out;
    start = end + 1;
  }
}

// The key that a whole CSI sequence stands for.
Key csiKey(std::string_view parameters, char final) {
  if (!parameters.empty() && !(parameters[0] >= '0' && parameters[0] <= ';')) {
    return KeyDecoder::kUnknownKey;  // private parameters (<, =, >, ?): a report, not a key
  }
  const std::vector<int> n = numbers(parameters);
  switch (final) {
    case '~': case '^': case '@': case '$':  // rxvt marks Shift, Ctrl, both with ^, @, $
      if (n[0] == 27 && n.size() >= 3) return characterKey(n[2]);  // xterm modifyOtherKeys
      for (const auto& entry : kTildeKeys) {
        if (entry.number == n[0]) return extended(entry.scanCode);
      }
      return KeyDecoder::kUnknownKey;
    case 'u':  // the "CSI code ; modifiers u" keyboard protocol
      return characterKey(n[0]);
    default:
      return findLetter(kLetterKeys, final).value_or(KeyDecoder::kUnknownKey);
  }
}

Key ss3Key(char final) {
  if (auto key = findLetter(kLetterKeys, final)) return *key;
  if (auto key = findLetter(kKeypadKeys, final)) return *key;
  if (final == 'X') return keyForCharacter('=');  // keypad "="
  return KeyDecoder::kUnknownKey;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) { held_.append(bytes); }

std::optional<Key> KeyDecoder::next() { return take(false); }

std::optional<Key> KeyDecoder::expire() { return take(true); }

bool KeyDecoder::holdsPrefix() const { return !held_.empty() && !decode(held_, false); }

std::optional<Key> KeyDecoder::take(bool atEnd) {
  if (held_.empty()) return std::nullopt;
  const auto decoded = decode(held_, atEnd);
  if (!decoded) return std::nullopt;
  held_.erase(0, decoded->length);
  return decoded->key;
}

std::optional<KeyDecoder::Decoded> KeyDecoder::decode(std::string_view bytes, bool atEnd) {
  if (bytes[0] == kEsc) return decodeEscape(bytes, atEnd);
  return decodePlain(bytes, atEnd);
}

std::optional<KeyDecoder::Decoded> KeyDecoder::decodeEscape(std::string_view bytes, bool atEnd) {
  if (bytes.size() == 1) {
    if (atEnd) return Decoded{keyForCharacter(kEsc), 1};
    return std::nullopt;
  }
  const char second = bytes[1];
  if (second == '[' || second == 'O') return decodeSequence(bytes, atEnd);
  if (second == kEsc) {
    // ESC ESC [ ... is Alt with a sequence (rxvt); ESC ESC otherwise two Escs.
    if (bytes.size() == 2 && !atEnd) return std::nullopt;
    if (bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
      const auto inner = decodeSequence(bytes.substr(1), atEnd);
      if (!inner) return std::nullopt;
      return Decoded{inner->key, inner->length + 1};
    }
    return Decoded{keyForCharacter(kEsc), 1};
  }
  // Alt sends ESC before the key's own bytes; the key counts, not the Alt.
  const auto inner = decodePlain(bytes.substr(1), atEnd);
  if (!inner) return std::nullopt;
  return Decoded{inner->key, inner->length + 1};
}

// ESC [ ... (CSI) or ESC O ... (SS3): parameters, intermediates, one final byte.
std::optional<KeyDecoder::Decoded> KeyDecoder::decodeSequence(std::string_view bytes, bool atEnd) {
  const bool csi = bytes[1] == '[';
  if (bytes.size() == 2) {
    // Alone, ESC [ and ESC O are Alt with "[" or "O".
    if (atEnd) return Decoded{keyForCharacter(static_cast<unsigned char>(bytes[1])), 2};
    return std::nullopt;
  }
  if (csi && bytes[2] == '[') return decodeLinuxFunctionKey(bytes, atEnd);
  std::size_t i = 2;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < bytes.size() && isParameterByte(at(i))) ++i;
  const std::size_t parametersEnd = i;
  // rxvt ends its shifted keys with "$", which is an intermediate byte by the
  // rules; right after plain digits it is taken as the final byte.
  const bool rxvtShift = csi && i < bytes.size() && bytes[i] == '$' && i > 2 &&
                         bytes.substr(2, i - 2).find_first_not_of("0123456789") == std::string_view::npos;
  if (!rxvtShift) {
    while (i < bytes.size() && isIntermediateByte(at(i))) ++i;
  }
  if (i >= kLongestSequence) return Decoded{kUnknownKey, i};
  if (i == bytes.size()) {
    if (atEnd) return Decoded{kUnknownKey, i};
    return std::nullopt;
  }
  if (!rxvtShift && !isFinalByte(at(i))) {
    return Decoded{kUnknownKey, i};  // broken off by a control or 8-bit byte: that byte is a key of its own
  }
  const std::string_view parameters = bytes.substr(2, parametersEnd - 2);
  const char final = bytes[i];
  if (i > parametersEnd && !rxvtShift) return Decoded{kUnknownKey, i + 1};  // intermediates: no key has them
  const Key key = csi ? csiKey(parameters, final) : ss3Key(final);
  return Decoded{key, i + 1};
}

// The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
std::optional<KeyDecoder::Decoded> KeyDecoder::decodeLinuxFunctionKey(std::string_view bytes, bool atEnd) {
  if (bytes.size() == 3) {
    if (atEnd) return Decoded{kUnknownKey, 3};
    return std::nullopt;
  }
  const char letter = bytes[3];
  if (letter >= 'A' && letter <= 'E') return Decoded{extended(kF1 + (letter - 'A')), 4};
  if (isFinalByte(static_cast<unsigned char>(letter))) return Decoded{kUnknownKey, 4};
  return Decoded{kUnknownKey, 3};
}

std::optional<KeyDecoder::Decoded> KeyDecoder::decodePlain(std::string_view bytes, bool atEnd) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x80) return Decoded{plainKey(b), 1};
  return decodeUtf8(bytes, atEnd);
}

// A UTF-8 character typed whole is one key, with its CP437 code as the
// character when CP437 has it.
std::optional<KeyDecoder::Decoded> KeyDecoder::decodeUtf8(std::string_view bytes, bool atEnd) {
  const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(bytes[0]));
  if (length == 0) return Decoded{kUnknownKey, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      if (atEnd) return Decoded{kUnknownKey, i};
      return std::nullopt;
    }
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return Decoded{kUnknownKey, i};
  }
  std::size_t at = 0;
  const auto cp = nextUtf8(bytes.substr(0, length), at);
  const auto code = cp ? cp437CodeOf(*cp) : std::nullopt;
  if (!code) return Decoded{kUnknownKey, length};
  return Decoded{Key{0, *code}, length};
}

}  // namespace quarvo
