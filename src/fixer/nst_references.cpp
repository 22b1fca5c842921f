#include "fixer/nst_references.h"

#include <algorithm>
#include <vector>

#include "base/block_size.h"
#include "checksum/rom_checksums.h"
#include "image/header_format.h"
#include "repair/rom_identity.h"

namespace quarvo {
namespace {

bool hasSignature(const HeaderBytes& bytes) {
  return std::equal(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
}

// The sums of a whole file, read in blocks.
Checksum wholeFileSums(File& file, ChecksumAccumulator::Sums sums) {
  ChecksumAccumulator accumulator(sums);
  std::vector<std::uint8_t> block(kBlockSize);
  const std::uint64_t length = file.length();
  for (std::uint64_t offset = 0; offset < length;) {
    const std::size_t got = file.readAt(offset, block.data(), block.size());
    if (got == 0) throw FsError(FsErrorClass::kOther, "the file became shorter while it was read");
    accumulator.add(block.data(), got);
    offset += got;
  }
  return accumulator.finish();
}

// The old-format header an image without one gets from the facts: its
// sizes, mapper, mirroring, battery and VS bit; bytes 7-15 otherwise zero.
InesHeader headerFromFacts(const GameRecord& record) {
  HeaderBytes blank{};
  std::copy(kInesSignature.begin(), kInesSignature.end(), blank.begin());
  return withDatabaseFields(inesFormat().decode(blank), record);
}

ImageReference headerlessReference(RomImage& image, const GameDatabase& database) {
  File& file = image.file();
  const Checksum crc = wholeFileSums(file, ChecksumAccumulator::Sums::kCrc32Only);
  if (!database.knowsCrc32(crc.crc32)) return {};
  const Checksum sums = wholeFileSums(file, ChecksumAccumulator::Sums::kCrc32AndSha1);
  const auto record = database.lookup(sums.crc32, sums.sha1);
  // A record whose sizes are not the file's cannot be this file's whole data.
  if (!record || record->prgBytes + record->chrBytes != sums.bytes) return {};
  const InesHeader header = headerFromFacts(*record);
  // Sizes the old format cannot hold give no header to add.
  const ImageLayout layout = inesFormat().layout(header);
  if (layout.prgBytes != record->prgBytes || layout.chrBytes != record->chrBytes) return {};
  return ImageReference{.known = true,
                        .source = "NstDatabase",
                        .header = inesFormat().encode(header),
                        .mayChangeNes2 = false,
                        .dataBytes = sums.bytes,
                        .headerless = true};
}

}  // namespace

ImageReference NstReferences::lookUp(RomImage& image) const {
  const HeaderBytes bytes = image.headerBytes();
  if (!hasSignature(bytes)) return headerlessReference(image, database_);
  const InesHeader header = image.readHeader();
  const auto record = identifyRom(image, header, &database_, Need::kRecord).record;
  if (!record) return {};
  const HeaderFormat& format = header.formatOrDefault();
  // No database leaves junk in a header: the facts go into a clean one.
  const InesHeader clean = format.decode(format.withoutJunk(bytes));
  const InesHeader fixed = withDatabaseFields(clean, *record);
  const ImageLayout layout = format.layout(header);
  std::uint64_t dataBytes = (layout.trainer ? kTrainerSize : 0) + record->prgBytes + record->chrBytes;
  // What the image's own NES 2.0 header counts as data (misc ROMs, say) is
  // more than these facts know of: it stays.
  if (&format != &inesFormat()) {
    dataBytes = std::max(dataBytes, layout.footerStart(image.length()) - kHeaderSize);
  }
  return ImageReference{.known = true,
                        .source = "NstDatabase",
                        .header = format.encode(fixed),
                        .mayChangeNes2 = false,
                        .dataBytes = dataBytes,
                        .headerless = false};
}

}  // namespace quarvo
