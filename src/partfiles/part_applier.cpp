#include <algorithm>
#include <array>

#include "partfiles/part_copy.h"
#include "partfiles/part_files.h"
#include "ui/image_rewrite.h"

namespace quarvo {
namespace {

// A part file laid over the image in place: `count` bytes of the part (zeros
// past its end) from image offset `to` on.
struct AppliedPart {
  const char* extension;
  std::uint64_t to;
  std::uint64_t count;
};

constexpr AppliedPart kHeaderPart{"HDR", 0, kHeaderSize};
constexpr AppliedPart kTrainerPart{"TRN", kHeaderSize, kTrainerSize};

// False (after its message) when the part or the image is missing.
bool bothPresent(const CommandContext& context, const std::string& base, const AppliedPart& kind) {
  const CurrentFile& file = context.file;
  if (!existsRemovingEmpty(context.fs, file.pathInDirectory(base + kind.extension))) {
    context.console().printLine(base + kind.extension + " not found!");
  } else if (!existsRemovingEmpty(context.fs, file.imagePath())) {
    context.console().printLine(file.fileNamePart + " not found!");
  } else {
    return true;
  }
  return false;
}

// A header part must begin as every header does: the signature. Anything
// else laid over the image would leave it without one, and in place, with no
// backup to go back to. Bytes missing after the signature are zeros.
bool isHeaderPart(const CommandContext& context, const std::string& base) {
  const std::string partPath = context.file.pathInDirectory(base + kHeaderPart.extension);
  RomImage part(context.fs.openForReading(partPath), partPath);
  std::array<std::uint8_t, kInesSignature.size()> start{};
  part.read(0, start);
  part.close();
  if (std::equal(start.begin(), start.end(), kInesSignature.begin())) return true;
  context.console().printLine(base + kHeaderPart.extension + " holds no valid header!");
  return false;
}

// A header part whose format says when a file is short (NES 2.0), read as
// the header alone it is: when its sizes do not fit the image it was
// applied all the same, and one line says so.
void reportSizesThatDoNotFit(const CommandContext& context, const std::string& base) {
  const CurrentFile& file = context.file;
  const std::string partPath = file.pathInDirectory(base + kHeaderPart.extension);
  RomImage part(context.fs.openForReading(partPath), partPath);
  const HeaderBytes bytes = part.headerBytes();
  part.close();
  const HeaderFormat& format = formatOf(bytes, kHeaderSize);
  if (!format.reportsShortFile()) return;
  const std::uint64_t length = context.fs.stat(file.imagePath()).size;
  const std::uint64_t missing = format.layout(format.decode(bytes)).missingFrom(length);
  if (missing == 0) return;
  context.console().printLine(file.fileNamePart + " is " + std::to_string(missing) + " bytes shorter than " + base +
                              kHeaderPart.extension + " states!");
}

void overlay(const CommandContext& context, const std::string& base, const AppliedPart& kind) {
  CurrentFile& file = context.file;
  const std::string partPath = file.pathInDirectory(base + kind.extension);
  RomImage part(context.fs.openForReading(partPath), partPath);
  file.open(context.fs);
  copyBytes(part, 0, file.image->file(), kind.to, kind.count);
  file.image->file().sync();
  file.close();
  part.close();
  context.console().printLine(base + kind.extension + " successfully applied to " + file.fileNamePart + "!");
}

// An image without a trainer is first rebuilt with 512 zero bytes after its header.
std::optional<Outcome> makeRoomForTrainer(const CommandContext& context) {
  CurrentFile& file = context.file;
  file.open(context.fs);
  file.readHeader();
  const InesHeader& h = file.header;
  const HeaderFormat& format = h.formatOrDefault();
  std::optional<Outcome> refused;
  if (!h.trainer) {
    const ImageLayout layout = format.layout(h);
    refused = rewriteOrRefuse(context, format.withSizes(h, true, layout.prgBytes, layout.chrBytes),
                              RewriteOptions{.withBackup = !context.options.noBackup});
  }
  file.close();
  return refused;
}

}  // namespace

Outcome applyPartFiles(const CommandContext& context) {
  const std::string base = partBase(context.file.fileNamePart);
  const PartSelection& parts = context.options.parts;
  if (parts.header) {
    if (!bothPresent(context, base, kHeaderPart) || !isHeaderPart(context, base)) return result::kAborted;
    overlay(context, base, kHeaderPart);
    reportSizesThatDoNotFit(context, base);
  }
  if (parts.trainer) {
    if (!bothPresent(context, base, kTrainerPart)) return result::kAborted;
    if (const auto refused = makeRoomForTrainer(context)) return *refused;
    overlay(context, base, kTrainerPart);
  }
  return result::kOk;
}

}  // namespace quarvo
