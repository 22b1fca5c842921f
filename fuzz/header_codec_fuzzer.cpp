// The header codecs. The input is 16 header bytes, then (optionally) 8 bytes
// of a file length, then a field to change and its new value. Every format:
// any 16 bytes decode into fields that are not negative, encoding the fields
// back gives the same bytes, and the header's format is the first one that
// recognises it, the last taking every header. The old format's fields are
// in range; NES 2.0 too, and: the layout's sums never wrap, a size kept
// keeps its field, a field changed changes nothing else, and a header is
// NES 2.0 exactly when it carries the mark and that reading explains the
// file's length (its sizes fit, the file is a header alone, or they miss the
// length by less than the old format's sizes).

#include <array>
#include <cstdlib>
#include <cstring>

#include "image/header_format.h"

using namespace quarvo;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool inRange(int v, int max) { return v >= 0 && v <= max; }

void checkOldFormat(const HeaderBytes& bytes) {
  const HeaderFormat& format = inesFormat();
  const InesHeader h = format.decode(bytes);
  require(inRange(h.prgPages, 255) && inRange(h.chrPages, 255) && inRange(h.mapper, 255) &&
          inRange(h.mirroring, 1) && inRange(h.battery, 1) && inRange(h.trainer, 1) && inRange(h.fourScreen, 1) &&
          inRange(h.hardwareType, 1));
  require(format.encode(h) == bytes);  // decoding loses nothing of bytes 4-15
  const InesHeader back = format.decode(format.encode(h));
  require(back.mapper == h.mapper && back.reservedBytes == h.reservedBytes);
  require(format.layout(h).chrEnd() >= kHeaderSize);
  require(format.hasJunk(format.decode(format.withoutJunk(bytes))) == false);
}

// Every field of a NES 2.0 header, to compare two decodings.
std::array<int, 18> fieldsOf(const InesHeader& h) {
  return {h.prgPages,      h.chrPages,      h.mirroring,   h.battery,     h.trainer,
          h.fourScreen,    h.mapper,        h.submapper,   h.hardwareType, h.prgRamShift,
          h.prgNvramShift, h.chrRamShift,   h.chrNvramShift, h.timing,    h.vsPpu,
          h.vsHardware,    h.miscRoms,      h.expansionDevice};
}

void checkNes2(const HeaderBytes& bytes, std::uint64_t length, const std::uint8_t* extra, std::size_t extraSize) {
  const HeaderFormat& format = nes2Format();
  const InesHeader h = format.decode(bytes);
  require(inRange(h.prgPages, 0xFFF) && inRange(h.chrPages, 0xFFF) && inRange(h.mapper, 4095) &&
          inRange(h.submapper, 15) && inRange(h.hardwareType, 18) && inRange(h.prgRamShift, 15) &&
          inRange(h.prgNvramShift, 15) && inRange(h.chrRamShift, 15) && inRange(h.chrNvramShift, 15) &&
          inRange(h.timing, 3) && inRange(h.vsPpu, 15) && inRange(h.vsHardware, 15) && inRange(h.miscRoms, 3) &&
          inRange(h.expansionDevice, 63) && h.isClean() && !format.hasJunk(h));
  require(format.encode(h) == bytes);

  const ImageLayout layout = format.layout(h);
  require(layout.chrBase() >= layout.prgBase() && layout.chrEnd() >= layout.chrBase());
  require(layout.chrEnd() >= layout.prgBytes && layout.chrEnd() >= layout.chrBytes);
  require(layout.size() >= layout.chrEnd());
  const std::uint64_t footer = layout.footerStart(length);
  require(footer <= length || footer == layout.chrEnd());

  // The sizes as they are keep every byte; a trainer changes bit 2 of byte 6 only.
  require(format.encode(format.withSizes(h, layout.trainer, layout.prgBytes, layout.chrBytes)) == bytes);
  HeaderBytes flipped = bytes;
  flipped[6] ^= 0x04;
  require(format.encode(format.withSizes(h, !layout.trainer, layout.prgBytes, layout.chrBytes)) == flipped);

  // Areas cut to half their whole pages: just those sizes, and besides byte
  // 4, 5 and 9 nothing changes.
  if (layout.prgBytes % kPrgPageSize == 0 && layout.chrBytes % kChrPageSize == 0 &&
      layout.prgBytes / kPrgPageSize <= 0xFFFFFF && layout.chrBytes / kChrPageSize <= 0xFFFFFF) {
    const std::uint64_t prg = layout.prgBytes / kPrgPageSize / 2 * kPrgPageSize;
    const std::uint64_t chr = layout.chrBytes / kChrPageSize / 2 * kChrPageSize;
    const HeaderBytes cut = format.encode(format.withSizes(h, layout.trainer, prg, chr));
    const ImageLayout after = format.layout(format.decode(cut));
    require(after.prgBytes == prg && after.chrBytes == chr);
    for (int i = 0; i < kHeaderSize; ++i) {
      if (i != 4 && i != 5 && i != 9) require(cut[static_cast<std::size_t>(i)] == bytes[static_cast<std::size_t>(i)]);
    }
  }

  // One field set to a value in its range: it reads back, and no other field moves.
  if (extraSize >= 3) {
    const auto fields = format.fields();
    const HeaderField& field = fields[extra[0] % fields.size()];
    const int value = field.minimum + (extra[1] << 8 | extra[2]) % (field.maximum - field.minimum + 1);
    InesHeader changed = h;
    changed.*field.value = value;
    // On an extended console byte 13's low nibble is the console type's, not the Vs. PPU's.
    if (field.id == FieldId::kVsPpu && h.hardwareType >= 3) changed.vsPpu = h.vsPpu;
    const InesHeader back = format.decode(format.encode(changed));
    require(back.*field.value == changed.*field.value);
    std::array<int, 18> expected = fieldsOf(changed);
    std::array<int, 18> got = fieldsOf(back);
    // The console type decides what byte 13's low nibble is.
    if (field.id == FieldId::kConsoleType) expected[14] = got[14];
    require(expected == got);
  }

  // NES 2.0 exactly for the mark and a reading that explains the file: its
  // sizes fit, the file is a header alone, or they miss the length by less
  // than the old reading's sizes do. Above all, a marked header is never
  // read as the old format when the NES 2.0 sizes are the nearer ones.
  const bool marked = (bytes[7] & 0x0C) == 0x08;
  const std::uint64_t nes2End = layout.chrEnd();  // never wraps (checked above)
  const std::uint64_t oldSize = kHeaderSize + ((bytes[6] & 4) ? kTrainerSize : 0) +
                                std::uint64_t{bytes[4]} * kPrgPageSize + std::uint64_t{bytes[5]} * kChrPageSize;
  const auto miss = [length](std::uint64_t size) { return size > length ? size - length : length - size; };
  const bool nearer = nes2End > length && miss(nes2End) < miss(oldSize);
  const bool explains = nes2End <= length || length == kHeaderSize || nearer;
  require(format.recognises(bytes, length) == (marked && explains));
  if (marked && nearer) require(&formatOf(bytes, length) == &nes2Format());
}

// Every format in the table: its decoding loses nothing, and the header's
// format is the first that recognises it.
void checkEveryFormat(const HeaderBytes& bytes, std::uint64_t length) {
  const HeaderFormat* first = nullptr;
  for (const HeaderFormat* format : headerFormats()) {
    const InesHeader h = format->decode(bytes);
    require(h.format == format && format->encode(h) == bytes);
    for (const HeaderField& field : format->fields()) require(h.*field.value >= 0);
    if (!first && format->recognises(bytes, length)) first = format;
  }
  require(first != nullptr && headerFormats().back()->recognises(bytes, length));
  require(&formatOf(bytes, length) == first && decodeHeader(bytes, length).format == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HeaderBytes bytes{};
  std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
  std::copy(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < 8 && kHeaderSize + i < size; ++i) length |= std::uint64_t{data[kHeaderSize + i]} << (8 * i);
  const std::size_t used = kHeaderSize + 8;
  checkEveryFormat(bytes, length);
  checkOldFormat(bytes);
  checkNes2(bytes, length, size > used ? data + used : nullptr, size > used ? size - used : 0);
  return 0;
}
