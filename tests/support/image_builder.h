#pragma once
// Images for tests, built up field by field and then, where a test needs a
// broken one, damaged byte by byte:
//
//   ImageBuilder().pages(2, 1).mapper(4).trainer().footer({1, 2, 3}).build()
//   ImageBuilder().spellPages("XY XY", "AB").cutShort(1).build()
//   ImageBuilder().reserved({'J', 'U', 'N', 'K'}).setByte(7, 0x0E).build()
//
// The header is written from the fields; then come the trainer, the PRG and
// the CHR pages and the footer. Unless a test gives them, the trainer and
// the pages hold a pattern that differs from page to page (the same as
// makeImage has always made). The damage is done to the finished bytes, in
// the order it was asked for. The builder is test code alone: what it makes
// may serve as an expectation, since nothing of the program computes it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace quarvo::testing {

// The fields of a well-formed image, for makeImage (designated initializers
// leave the rest at these defaults).
struct ImageShape {
  int prgPages = 1;
  int chrPages = 1;
  bool trainer = false;
  int mapper = 0;
  std::uint8_t byte6Flags = 0;  // mirroring, battery, four-screen bits
  std::uint8_t byte7Low = 0;    // VS Unisystem and the reserved bits 1-3
  Bytes reserved = Bytes(8, 0); // bytes 8-15
  Bytes footer;
};

class ImageBuilder {
 public:
  static constexpr std::size_t kHeaderSize = 16;
  static constexpr std::size_t kTrainerSize = 512;
  static constexpr std::size_t kPrgPageSize = 16384;
  static constexpr std::size_t kChrPageSize = 8192;

  // One PRG page, one CHR page, mapper 0, no flags, no trainer, no footer.
  ImageBuilder() = default;
  explicit ImageBuilder(const ImageShape& shape);

  // ---- Header fields ----
  // Byte 4, and how many pages of the pattern follow (unless prg() gave the bytes).
  ImageBuilder& prgPages(int count);
  // Byte 5, and how many pages of the pattern follow (unless chr() gave the bytes).
  ImageBuilder& chrPages(int count);
  ImageBuilder& pages(int prg, int chr) { return prgPages(prg).chrPages(chr); }
  // Bit 2 of byte 6 and the 512 trainer bytes after the header.
  ImageBuilder& trainer(bool present = true);
  // The same, with these bytes in the trainer (made 512 long: cut or padded with zeros).
  ImageBuilder& trainer(Bytes bytes);
  // Low nibble into the top of byte 6, high nibble into the top of byte 7.
  ImageBuilder& mapper(int number);
  // Further bits of byte 6: mirroring 0x01, battery 0x02, four-screen 0x08.
  ImageBuilder& flags6(std::uint8_t bits);
  // Further bits of byte 7: VS Unisystem 0x01, the reserved bits 0x02-0x08.
  ImageBuilder& flags7(std::uint8_t bits);
  // Bytes 8-15 (fewer are padded with zeros, more are cut).
  ImageBuilder& reserved(Bytes bytes);

  // ---- Contents ----
  // The PRG area holds these bytes; byte 4 becomes the pages they fill
  // (rounded up). A later prgPages() changes byte 4 alone.
  ImageBuilder& prg(Bytes bytes);
  // The same for the CHR area and byte 5.
  ImageBuilder& chr(Bytes bytes);
  // The bytes after the CHR area, in place of any footer so far.
  ImageBuilder& footer(Bytes bytes);
  // More bytes at the end of the footer.
  ImageBuilder& addFooter(const Bytes& bytes);
  // Both areas spelt in half pages (see spelledHalves): each letter of `prg`
  // is half a PRG page (8 KiB), each letter of `chr` half a CHR page
  // (4 KiB); two letters make a page (bytes 4 and 5). Equal letters are
  // equal bytes. A trainer, if there is one, is spelt "T".
  ImageBuilder& spellPages(std::string_view prg, std::string_view chr);

  // ---- Damage, done to the finished image in the order given ----
  // The byte at `offset` becomes `value` (an image that ends before it is
  // first lengthened with zeros).
  ImageBuilder& setByte(std::size_t offset, std::uint8_t value);
  // The bytes from `offset` on become these (lengthening as setByte does).
  ImageBuilder& setBytes(std::size_t offset, const Bytes& bytes);
  // The byte at `offset` with these bits flipped.
  ImageBuilder& flipBits(std::size_t offset, std::uint8_t mask = 0x80);
  // The image ends after `length` bytes (or is lengthened with zeros to them).
  ImageBuilder& cutTo(std::size_t length);
  // The last `count` bytes are gone.
  ImageBuilder& cutShort(std::size_t count);

  // ---- Results ----
  Bytes build() const;
  // The first 16 bytes of build(): the header, damage included.
  Bytes header() const;
  // Where the pieces start in the image before any damage, and its size then.
  std::size_t prgStart() const;
  std::size_t chrStart() const;
  std::size_t footerStart() const;
  std::size_t undamagedSize() const;

 private:
  Bytes headerBytes() const;
  Bytes prgBytes() const;
  Bytes chrBytes() const;
  Bytes trainerBytes() const;

  int prgPages_ = 1;
  int chrPages_ = 1;
  bool trainer_ = false;
  int mapper_ = 0;
  std::uint8_t flags6_ = 0;
  std::uint8_t flags7_ = 0;
  Bytes reserved_ = Bytes(8, 0);
  std::optional<Bytes> trainerBytes_;
  std::optional<Bytes> prgBytes_;
  std::optional<Bytes> chrBytes_;
  Bytes footer_;
  std::vector<std::function<void(Bytes&)>> damage_;
};

// Bytes of a well-formed image of this shape: ImageBuilder(shape).build().
Bytes makeImage(const ImageShape& shape);

// An area spelt in halves of `halfSize` bytes, one letter each (blanks are
// only for reading and are skipped). Equal letters are equal bytes,
// different letters differ in every byte, and no byte is 0 except in a '0',
// which is all zeros.
Bytes spelledHalves(std::string_view letters, std::size_t halfSize);

}  // namespace quarvo::testing
