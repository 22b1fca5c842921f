/*
 * Assembles an image in memory from stored fields and then damages it. The setters only record:
 * header fields, optional contents that take the place of the generated pattern, and damage as a
 * list of functions. build() writes the header, appends trainer, PRG, CHR and footer, and only
 * then runs the damage in order. Asking for a result changes nothing stored, so a builder can be
 * altered and built again.
 */
#include "support/image_builder.h"

#include <algorithm>
#include <string>

namespace quarvo::testing {
namespace {

// `count` bytes of the pattern of one page (or of the trainer): it differs
// with `seed` and repeats within a page only after 64 KiB.
void appendPattern(Bytes& out, std::size_t count, int seed) {
  // Only the low 8 bits are kept. With seed 10 the page starts 54, 61; the i >> 8 term makes byte
  // 256 a 55, where i * 7 alone would start over at 54.
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(seed * 31 + i * 7 + (i >> 8)));
}

// Seeds of the pattern: the trainer, PRG page p, CHR page c.
constexpr int kTrainerSeed = 1;
constexpr int kFirstPrgSeed = 10;
constexpr int kFirstChrSeed = 100;

int pagesFor(std::size_t bytes, std::size_t pageSize) {
  // Rounds up: 16385 bytes in pages of 16384 give 2, and no bytes give 0. The cap is the most a
  // header byte can hold; 256 would be written as 0.
  return static_cast<int>(std::min<std::size_t>((bytes + pageSize - 1) / pageSize, 255));
}

void lengthenTo(Bytes& image, std::size_t length) {
  if (image.size() < length) image.resize(length, 0);
}

std::size_t nonBlankLetters(std::string_view spelled) {
  return static_cast<std::size_t>(std::count_if(spelled.begin(), spelled.end(), [](char c) { return c != ' '; }));
}

}  // namespace

Bytes spelledHalves(std::string_view letters, std::size_t halfSize) {
  Bytes out;
  for (char letter : letters) {
    if (letter == ' ') continue;
    for (std::size_t i = 0; i < halfSize; ++i) {
      // The remainder is 0 to 254, so adding 1 keeps every letter but '0' away from zero. At i = 0
      // an 'A' (65) gives 2665 % 255 + 1 = 116 and a 'B' 157.
      out.push_back(letter == '0' ? 0 : static_cast<std::uint8_t>(1 + (letter * 41 + i * 7 + (i >> 8)) % 255));
    }
  }
  return out;
}

ImageBuilder::ImageBuilder(const ImageShape& shape)
    : prgPages_(shape.prgPages),
      chrPages_(shape.chrPages),
      trainer_(shape.trainer),
      mapper_(shape.mapper),
      flags6_(shape.byte6Flags),
      flags7_(shape.byte7Low),
      footer_(shape.footer) {
  reserved(shape.reserved);
}

ImageBuilder& ImageBuilder::prgPages(int count) {
  prgPages_ = count;
  return *this;
}

ImageBuilder& ImageBuilder::chrPages(int count) {
  chrPages_ = count;
  return *this;
}

ImageBuilder& ImageBuilder::trainer(bool present) {
  trainer_ = present;
  return *this;
}

ImageBuilder& ImageBuilder::trainer(Bytes bytes) {
  bytes.resize(kTrainerSize, 0);
  trainerBytes_ = std::move(bytes);
  trainer_ = true;
  return *this;
}

ImageBuilder& ImageBuilder::mapper(int number) {
  mapper_ = number;
  return *this;
}

ImageBuilder& ImageBuilder::flags6(std::uint8_t bits) {
  flags6_ = bits;
  return *this;
}

ImageBuilder& ImageBuilder::flags7(std::uint8_t bits) {
  flags7_ = bits;
  return *this;
}

ImageBuilder& ImageBuilder::reserved(Bytes bytes) {
  // Keeps the header at exactly 16 bytes, which prgStart() and the offsets built on it rely on.
  bytes.resize(8, 0);
  reserved_ = std::move(bytes);
  return *this;
}

ImageBuilder& ImageBuilder::prg(Bytes bytes) {
  // The size must be read before the bytes are moved away. The area itself is not padded to whole
  // pages.
  prgPages_ = pagesFor(bytes.size(), kPrgPageSize);
  prgBytes_ = std::move(bytes);
  return *this;
}

ImageBuilder& ImageBuilder::chr(Bytes bytes) {
  chrPages_ = pagesFor(bytes.size(), kChrPageSize);
  chrBytes_ = std::move(bytes);
  return *this;
}

ImageBuilder& ImageBuilder::footer(Bytes bytes) {
  footer_ = std::move(bytes);
  return *this;
}

ImageBuilder& ImageBuilder::addFooter(const Bytes& bytes) {
  footer_.insert(footer_.end(), bytes.begin(), bytes.end());
  return *this;
}

ImageBuilder& ImageBuilder::spellPages(std::string_view prg, std::string_view chr) {
  prgBytes_ = spelledHalves(prg, kPrgPageSize / 2);
  chrBytes_ = spelledHalves(chr, kChrPageSize / 2);
  // "XY XY" has four letters, so 32 KiB and 2 pages. An odd last letter adds its half page to the
  // area but not to the count.
  prgPages_ = static_cast<int>(nonBlankLetters(prg) / 2);
  chrPages_ = static_cast<int>(nonBlankLetters(chr) / 2);
  trainerBytes_ = spelledHalves("T", kTrainerSize);
  return *this;
}

ImageBuilder& ImageBuilder::setByte(std::size_t offset, std::uint8_t value) {
  // The values are captured by copy because the change runs only in build(). The offset applies to
  // the image as earlier damage left it: after cutTo(10), setByte(12, 5) adds zeros at 10 and 11.
  damage_.push_back([offset, value](Bytes& image) {
    lengthenTo(image, offset + 1);
    image[offset] = value;
  });
  return *this;
}

ImageBuilder& ImageBuilder::setBytes(std::size_t offset, const Bytes& bytes) {
  damage_.push_back([offset, bytes](Bytes& image) {
    lengthenTo(image, offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  });
  return *this;
}

ImageBuilder& ImageBuilder::flipBits(std::size_t offset, std::uint8_t mask) {
  damage_.push_back([offset, mask](Bytes& image) {
    lengthenTo(image, offset + 1);
    image[offset] ^= mask;
  });
  return *this;
}

ImageBuilder& ImageBuilder::cutTo(std::size_t length) {
  damage_.push_back([length](Bytes& image) { image.resize(length, 0); });
  return *this;
}

ImageBuilder& ImageBuilder::cutShort(std::size_t count) {
  // Cutting as much as there is or more leaves an empty image; without the test the unsigned
  // subtraction would wrap to a huge size.
  damage_.push_back([count](Bytes& image) { image.resize(image.size() > count ? image.size() - count : 0); });
  return *this;
}

Bytes ImageBuilder::headerBytes() const {
  // Mapper 66 (0x42) puts 0x20 into byte 6 and 0x40 into byte 7; a trainer makes byte 6 0x24. The
  // flags are merged in unmasked, so they can set these bits too.
  Bytes header = {'N',
                  'E',
                  'S',
                  0x1A,
                  static_cast<std::uint8_t>(prgPages_),
                  static_cast<std::uint8_t>(chrPages_),
                  static_cast<std::uint8_t>(flags6_ | (trainer_ ? 4 : 0) | (mapper_ & 0x0F) << 4),
                  static_cast<std::uint8_t>(flags7_ | (mapper_ & 0xF0))};
  header.insert(header.end(), reserved_.begin(), reserved_.end());
  return header;
}

Bytes ImageBuilder::trainerBytes() const {
  if (!trainer_) return {};
  if (trainerBytes_) return *trainerBytes_;
  Bytes bytes;
  appendPattern(bytes, kTrainerSize, kTrainerSeed);
  return bytes;
}

Bytes ImageBuilder::prgBytes() const {
  if (prgBytes_) return *prgBytes_;
  Bytes bytes;
  for (int p = 0; p < prgPages_; ++p) appendPattern(bytes, kPrgPageSize, kFirstPrgSeed + p);
  return bytes;
}

Bytes ImageBuilder::chrBytes() const {
  if (chrBytes_) return *chrBytes_;
  Bytes bytes;
  for (int c = 0; c < chrPages_; ++c) appendPattern(bytes, kChrPageSize, kFirstChrSeed + c);
  return bytes;
}

Bytes ImageBuilder::build() const {
  Bytes image = headerBytes();
  for (const Bytes& piece : {trainerBytes(), prgBytes(), chrBytes(), footer_}) {
    image.insert(image.end(), piece.begin(), piece.end());
  }
  for (const auto& change : damage_) change(image);
  return image;
}

Bytes ImageBuilder::header() const {
  if (damage_.empty()) return headerBytes();
  // The whole image is needed, since cutShort() counts from its end. The minimum below keeps a
  // header cut to 10 bytes at 10 instead of padding it.
  Bytes image = build();
  image.resize(std::min(image.size(), kHeaderSize));
  return image;
}

std::size_t ImageBuilder::prgStart() const { return kHeaderSize + (trainer_ ? kTrainerSize : 0); }

// Measured from the bytes, not from prgPages_, because prg() accepts a length that is no multiple
// of a page.
std::size_t ImageBuilder::chrStart() const { return prgStart() + prgBytes().size(); }

std::size_t ImageBuilder::footerStart() const { return chrStart() + chrBytes().size(); }

std::size_t ImageBuilder::undamagedSize() const { return footerStart() + footer_.size(); }

Bytes makeImage(const ImageShape& shape) { return ImageBuilder(shape).build(); }

}  // namespace quarvo::testing
