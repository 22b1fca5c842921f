#include "partfiles/part_copy.h"
#include "partfiles/part_files.h"
#include "repair/rewriter.h"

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

// False (after its message, with ResultCode 254) when the part or the image is missing.
bool bothPresent(Session& session, const std::string& base, const AppliedPart& kind) {
  if (!fileExists(session.fs, session.pathInDirectory(base + kind.extension))) {
    session.console.printLine(base + kind.extension + " not found!");
  } else if (!fileExists(session.fs, session.imagePath())) {
    session.console.printLine(session.fileNamePart + " not found!");
  } else {
    return true;
  }
  session.resultCode = result::kAborted;
  return false;
}

void overlay(Session& session, const std::string& base, const AppliedPart& kind) {
  const std::string partPath = session.pathInDirectory(base + kind.extension);
  RomImage part(session.fs.openForReading(partPath), partPath);
  session.openCurrentImage();
  copyBytes(part, 0, session.image->file(), kind.to, kind.count);
  session.image->file().sync();
  session.closeImage();
  part.close();
  session.console.printLine(base + kind.extension + " successfully applied to " + session.fileNamePart + "!");
}

// An image without a trainer is first rebuilt with 512 zero bytes after its header.
void makeRoomForTrainer(Session& session) {
  session.openCurrentImage();
  session.readHeader();
  const InesHeader& h = session.header;
  if (!h.trainer) rewriteImage(session, 1, h.prgPages, h.chrPages, false);
  session.closeImage();
}

}  // namespace

void applyPartFiles(Session& session) {
  const std::string base = partBase(session.fileNamePart);
  if (session.anySubcommand("H")) {
    if (!bothPresent(session, base, kHeaderPart)) return;
    overlay(session, base, kHeaderPart);
  }
  if (session.anySubcommand("T")) {
    if (!bothPresent(session, base, kTrainerPart)) return;
    makeRoomForTrainer(session);
    overlay(session, base, kTrainerPart);
  }
}

}  // namespace quarvo
