#pragma once
// Bytes for expectations built in the test itself, never by the code under
// test: stretches of an image, joined stretches, patterns, and looking for
// text in a screen or a transcript.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/quarvo_run.h"

namespace quarvo::testing {

// `count` bytes of `bytes` from `from` on, zeros past its end.
inline Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  Bytes out(count, 0);
  for (std::size_t i = 0; i < count && from + i < bytes.size(); ++i) out[i] = bytes[from + i];
  return out;
}

inline Bytes zeros(std::size_t count) { return Bytes(count, 0); }

// The pieces one after the other.
inline Bytes concat(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// `count` bytes of a pattern that differs with `seed` (every byte by the
// difference of the seeds). It repeats only after 128 KiB, so no two of the
// first 8 PRG pages, or 16 CHR pages, of one pattern are alike.
inline Bytes pattern(std::size_t count, int seed) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 13 + (i >> 9));
  return out;
}

// True when `piece` stands anywhere in `text`.
inline bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// Lines of a transcript that are exactly `line`, counted.
inline int countLines(const std::string& transcript, const std::string& line) {
  int count = 0;
  std::size_t start = 0;
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    if (end == std::string::npos) end = transcript.size();
    if (transcript.compare(start, end - start, line) == 0) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace quarvo::testing
