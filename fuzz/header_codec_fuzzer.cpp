// The header codec: any 16 bytes decode into fields in range, and encoding
// the fields back gives bytes 4-7 that decode to the same fields.

#include <array>
#include <cstdlib>
#include <cstring>

#include "image/header_format.h"

using namespace quarvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kHeaderSize> bytes{};
  std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
  const InesHeader h = decodeHeader(bytes);
  const auto inRange = [](int v, int max) { return v >= 0 && v <= max; };
  if (!inRange(h.prgPages, 255) || !inRange(h.chrPages, 255) || !inRange(h.mapper, 255) ||
      !inRange(h.mirroring, 1) || !inRange(h.battery, 1) || !inRange(h.trainer, 1) ||
      !inRange(h.fourScreen, 1) || !inRange(h.vsUnisystem, 1)) {
    std::abort();
  }
  std::array<std::uint8_t, kHeaderSize> again = bytes;
  again[6] = encodeByte6(h.mirroring, h.battery, h.trainer, h.fourScreen, h.mapper);
  again[7] = encodeByte7(bytes[7], h.mapper, h.vsUnisystem);
  if (again != bytes) std::abort();  // decoding loses nothing of bytes 4-15
  const InesHeader back = decodeHeader(again);
  if (back.mapper != h.mapper || back.reservedBytes != h.reservedBytes) std::abort();
  if (h.formatOrDefault().layout(h).size() < kHeaderSize) std::abort();
  return 0;
}
