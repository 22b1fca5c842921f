#include "identity/nst_references.h"

#include <algorithm>
#include <vector>

#include "base/block_size.h"
#include "identity/rom_checksums.h"
#include "image/header_format.h"
#include "identity/rom_identity.h"

namespace quarvo {
namespace {

bool hasSignature(const HeaderBytes& bytes) {
  return std::equal(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
}

// The sums of `count` bytes of a file from `from` on, read in blocks, with
// a snapshot of them after each of the first counts of `marks` (ascending).
Checksum stretchSums(File& file, std::uint64_t from, std::uint64_t count, ChecksumAccumulator::Sums sums,
                     const std::vector<std::uint64_t>& marks = {}, std::vector<Checksum>* snapshots = nullptr) {
  ChecksumAccumulator accumulator(sums);
  std::vector<std::uint8_t> block(kBlockSize);
  std::size_t mark = 0;
  for (std::uint64_t done = 0; done < count;) {
    std::uint64_t want = std::min<std::uint64_t>(block.size(), count - done);
    if (mark < marks.size()) want = std::min(want, marks[mark] - done);
    const std::size_t got = file.readAt(from + done, block.data(), static_cast<std::size_t>(want));
    if (got == 0) throw FsError(FsErrorClass::kOther, "the file became shorter while it was read");
    accumulator.add(block.data(), got);
    done += got;
    if (mark < marks.size() && done == marks[mark]) {
      snapshots->push_back(accumulator.snapshot());
      ++mark;
    }
  }
  return accumulator.finish();
}

Checksum wholeFileSums(File& file, ChecksumAccumulator::Sums sums) { return stretchSums(file, 0, file.length(), sums); }

// An overdump: the data after the header (and trainer) holds the game and
// then the game again, as a dump that read on past the end of the ROM has
// it. Its first half, or first quarter, is the game: the record of that.
std::optional<GameRecord> overdumpRecord(File& file, std::uint64_t from, const GameDatabase& database) {
  const std::uint64_t length = file.length();
  if (length <= from) return std::nullopt;
  const std::uint64_t data = length - from;
  std::vector<std::uint64_t> marks;
  for (std::uint64_t part : {data / 4, data / 2}) {
    if (part > 0 && part % kChecksumCutBytes == 0 && (data % part) == 0) marks.push_back(part);
  }
  if (marks.empty()) return std::nullopt;
  std::vector<Checksum> snapshots;
  stretchSums(file, from, marks.back(), ChecksumAccumulator::Sums::kCrc32Only, marks, &snapshots);
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    if (!database.knowsCrc32(snapshots[i].crc32)) continue;
    const Checksum sums = stretchSums(file, from, marks[i], ChecksumAccumulator::Sums::kCrc32AndSha1);
    const auto record = database.lookup(sums.crc32, sums.sha1);
    if (record && record->prgBytes + record->chrBytes == marks[i]) return record;
  }
  return std::nullopt;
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
  const HeaderFormat& format = header.formatOrDefault();
  auto record = identifyRom(image, header, &database_, Need::kRecord).record;
  if (!record) record = overdumpRecord(image.file(), format.layout(header).prgBase(), database_);
  if (!record) return {};
  // No database leaves junk in a header: the facts go into a clean one.
  const InesHeader clean = format.decode(format.withoutJunk(bytes));
  const InesHeader fixed = withDatabaseFields(clean, *record);
  const ImageLayout layout = format.layout(header);
  std::uint64_t dataBytes = (layout.trainer ? kTrainerSize : 0) + record->prgBytes + record->chrBytes;
  // These facts know nothing of what a NES 2.0 image holds after its CHR
  // data (misc ROMs, an INST-ROM): all of it stays.
  if (&format != &inesFormat()) dataBytes = std::max(dataBytes, image.length() - kHeaderSize);
  return ImageReference{.known = true,
                        .source = "NstDatabase",
                        .header = format.encode(fixed),
                        .mayChangeNes2 = false,
                        .dataBytes = dataBytes,
                        .headerless = false};
}

}  // namespace quarvo
