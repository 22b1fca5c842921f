#include <array>
#include <vector>

#include "partfiles/part_files.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

// The made-up header of a join without a .HDR file, in the image's directory.
constexpr char kTemporaryHeaderName[] = "~QUARVO.$$$";
constexpr std::uint64_t kTrainerBytes = kTrainerSize;
constexpr int kMaxPages = 255;

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool isTemporaryHeaderName(const std::string& name) {
  const std::string_view temporary(kTemporaryHeaderName);
  if (name.size() != temporary.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (asciiUpper(name[i]) != temporary[i]) return false;
  }
  return true;
}

// The join of one image: the names involved and the sources as they are found.
class Join {
 public:
  explicit Join(Session& session)
      : session_(session),
        base_(partBase(session.fileNamePart)),
        temporaryHeader_(session.pathInDirectory(kTemporaryHeaderName)) {}

  // Checks the parts and copies them into the target; leaves the outcome in
  // the session's ResultCode. The old target is only replaced by a complete
  // new image (the copy writes a temporary file and renames it into place).
  void run() {
    if (!mayReplaceTarget()) {
      session_.resultCode = result::kAborted;
      return;
    }
    const bool ready = fileExists(session_.fs, part("HDR")) ? takeHeaderFromPart() : makeUpHeader();
    if (!ready) return;
    copyParts();
  }

  // The made-up header, or a file of its name left by an earlier run, is removed.
  void removeTemporaryHeader() {
    if (fileExists(session_.fs, temporaryHeader_)) session_.fs.remove(temporaryHeader_);
  }

 private:
  std::string part(const char* extension) const { return session_.pathInDirectory(base_ + extension); }

  std::uint64_t lengthOf(const std::string& path) { return session_.fs.stat(path).size; }

  // Prints "<base><extension><text>" and stops the join.
  bool stop(const char* extension, const char* text) {
    session_.console.printLine(base_ + extension + text);
    session_.resultCode = result::kAborted;
    return false;
  }

  bool mayReplaceTarget() {
    if (!fileExists(session_.fs, session_.imagePath())) return true;
    return askAboutName(session_, "'C", session_.fileNamePart, "`2") == 'y';
  }

  // A part whose presence the header demands, of exactly `size` bytes.
  bool requirePart(const char* extension, std::uint64_t size, const char* wrongSize) {
    const std::string path = part(extension);
    if (!fileExists(session_.fs, path)) return stop(extension, " not found!");
    if (lengthOf(path) != size) return stop(extension, wrongSize);
    return true;
  }

  bool takeHeaderFromPart() {
    const std::string hdr = part("HDR");
    {
      RomImage headerPart(session_.fs.openForReading(hdr), hdr);
      session_.header = headerPart.readHeader();
      headerPart.close();
    }
    const InesHeader& h = session_.header;
    if (!requirePart("PRG", std::uint64_t{kPrgPageSize} * h.prgPages, " is of the wrong size!")) return false;
    if (h.trainer && !requirePart("TRN", kTrainerBytes, " is of an invalid size!")) return false;
    if (h.chrPages > 0 &&
        !requirePart("CHR", std::uint64_t{kChrPageSize} * h.chrPages, " is of the wrong size!")) {
      return false;
    }
    firstSource_ = hdr;
    return true;
  }

  // The whole CHR pages of the optional .CHR part; false when it holds no whole number of them.
  bool countChrPages(std::uint64_t& pages) {
    const std::string path = part("CHR");
    pages = 0;
    if (!fileExists(session_.fs, path)) return true;
    const std::uint64_t length = lengthOf(path);
    if (length % kChrPageSize != 0) return stop("CHR", " is of an invalid size!");
    pages = length / kChrPageSize;
    return true;
  }

  bool makeUpHeader() {
    const std::string prg = part("PRG");
    if (!fileExists(session_.fs, prg)) return stop("PRG", " not found!");
    const std::uint64_t prgLength = lengthOf(prg);
    if (prgLength % kPrgPageSize != 0) return stop("PRG", " is of an invalid size!");
    const std::uint64_t prgPages = prgLength / kPrgPageSize;
    const std::string trn = part("TRN");
    const bool trainer = fileExists(session_.fs, trn);
    if (trainer && lengthOf(trn) != kTrainerBytes) return stop("TRN", " is of an invalid size!");
    std::uint64_t chrPages = 0;
    if (!countChrPages(chrPages)) return false;
    if (prgPages > kMaxPages || chrPages > kMaxPages) {
      // The count bytes hold 0-255: such parts make no image.
      session_.resultCode = result::kAbortedAbnormally;
      return false;
    }
    InesHeader h;
    h.prgPages = static_cast<int>(prgPages);
    h.chrPages = static_cast<int>(chrPages);
    h.trainer = trainer ? 1 : 0;
    session_.header = h;
    writeTemporaryHeader(h);
    firstSource_ = temporaryHeader_;
    session_.resultCode = result::kImageCreated;
    return true;
  }

  void writeTemporaryHeader(const InesHeader& h) {
    removeTemporaryHeader();
    std::array<std::uint8_t, kHeaderSize> bytes{};
    std::copy(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
    bytes[4] = static_cast<std::uint8_t>(h.prgPages);
    bytes[5] = static_cast<std::uint8_t>(h.chrPages);
    bytes[6] = h.trainer ? 0x04 : 0x00;
    auto file = session_.fs.createExclusive(temporaryHeader_);
    file->writeAt(0, bytes.data(), bytes.size());
    file->close();
  }

  // COPY /B <header>+[<trainer>+]<prg>[+<chr>][+<footer>] <target> > NUL
  void copyParts() {
    const InesHeader& h = session_.header;
    BinaryCopyCommand copy;
    copy.sources.push_back(firstSource_);
    if (h.trainer) copy.sources.push_back(part("TRN"));
    copy.sources.push_back(part("PRG"));
    if (h.chrPages > 0) copy.sources.push_back(part("CHR"));
    if (fileExists(session_.fs, part("FTR"))) copy.sources.push_back(part("FTR"));
    copy.destination = session_.imagePath();

    std::string text = "COPY /B ";
    for (std::size_t i = 0; i < copy.sources.size(); ++i) {
      if (i > 0) text += '+';
      text += copy.sources[i];
    }
    text += " " + session_.currentPath() + " > NUL";
    session_.interpreter.run(Command{text, std::move(copy)});
  }

  Session& session_;
  const std::string base_;
  const std::string temporaryHeader_;
  std::string firstSource_;
};

}  // namespace

void joinImage(Session& session) {
  // The made-up header's name is removed at the end of every join, so it can
  // never be the image that a join leaves.
  if (isTemporaryHeaderName(session.fileNamePart)) {
    throw FsError(FsErrorClass::kBadFileName, "the join's own temporary name: " + session.fileNamePart);
  }
  Join join(session);
  try {
    join.run();
  } catch (...) {
    try {
      join.removeTemporaryHeader();
    } catch (...) {
      // The first error is the one to report.
    }
    throw;
  }
  join.removeTemporaryHeader();
  if (session.resultCode == result::kOk || session.resultCode == result::kImageCreated) {
    session.console.printLine(session.fileNamePart + " succesfully created!");
  }
}

}  // namespace quarvo
