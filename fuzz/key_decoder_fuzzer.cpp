// Terminal input of any content: the decoder never crashes, never loops,
// always gives every byte back as keys once the escape timeout has passed,
// and hands out only scan codes a PC keyboard can report.

#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

using namespace quarvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Feed in two pieces, as a read from the terminal may split a sequence.
  decoder.feed(bytes.substr(0, size / 2));
  std::size_t keys = 0;
  const auto drain = [&] {
    while (auto key = decoder.next()) {
      if (key->scan < 0 || key->scan > 255) std::abort();
      if (++keys > size) std::abort();  // more key presses than bytes
    }
  };
  drain();
  decoder.feed(bytes.substr(size / 2));
  drain();
  for (int round = 0; !decoder.empty(); ++round) {
    if (round > 64) std::abort();  // bytes held for ever
    if (auto key = decoder.expire()) {
      if (key->scan < 0 || key->scan > 255) std::abort();
    }
    drain();
  }
  return 0;
}
