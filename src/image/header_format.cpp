// Which format a header is in.

#include "image/header_format.h"

namespace quarvo {
namespace {

// Bits 3-2 of byte 7 are 10 in a NES 2.0 header.
constexpr std::uint8_t kNes2MarkBits = 0x0C;
constexpr std::uint8_t kNes2Mark = 0x08;

}  // namespace

const HeaderFormat& formatOf(const HeaderBytes& bytes, std::uint64_t fileLength) {
  if ((bytes[7] & kNes2MarkBits) != kNes2Mark) return inesFormat();
  // The mark alone could be junk: only sizes the file can hold make it NES 2.0.
  const HeaderFormat& nes2 = nes2Format();
  return nes2.layout(nes2.decode(bytes)).chrEnd() <= fileLength ? nes2 : inesFormat();
}

InesHeader decodeHeader(const HeaderBytes& bytes, std::uint64_t fileLength) {
  return formatOf(bytes, fileLength).decode(bytes);
}

}  // namespace quarvo
