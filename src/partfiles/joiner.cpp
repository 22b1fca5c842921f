#include <array>
#include <optional>
#include <vector>

#include "host/working_files.h"
#include "image/header_format.h"
#include "partfiles/part_files.h"

namespace quarvo {
namespace {

// The made-up header of a join without a .HDR file is the image's working
// file in the image's directory.
constexpr WorkingFile kMadeUpHeader = WorkingFile::kImage;
constexpr std::uint64_t kTrainerBytes = kTrainerSize;

// The join of one image: the names involved and the sources as they are found.
class Join {
 public:
  Join(const CommandContext& context, CommandInterpreter& interpreter)
      : context_(context),
        fs_(context.fs),
        file_(context.file),
        interpreter_(interpreter),
        base_(partBase(context.file.fileNamePart)),
        temporaryHeader_(workingFilePath(kMadeUpHeader, context.file.directoryPart)) {}

  // Checks the parts and copies them into the target; returns the outcome.
  // The old target is only replaced by a complete new image (the copy
  // writes a temporary file and renames it into place).
  Outcome run() {
    if (!mayReplaceTarget()) return result::kAborted;
    const bool ready = existsRemovingEmpty(fs_, part("HDR")) ? takeHeaderFromPart() : makeUpHeader();
    if (!ready) return outcome_;
    copyParts();
    return outcome_;
  }

  // The made-up header, or a file of its name left by an earlier run, is
  // removed; a signal that ends the program no longer needs to (when the
  // removal fails, the header leaves the table with the join).
  void removeTemporaryHeader() {
    if (existsRemovingEmpty(fs_, temporaryHeader_)) fs_.remove(temporaryHeader_);
    madeUpHeader_.reset();
  }

 private:
  std::string part(const char* extension) const { return file_.pathInDirectory(base_ + extension); }

  std::uint64_t lengthOf(const std::string& path) { return fs_.stat(path).size; }

  // Prints "<base><extension><text>" and stops the join.
  bool stop(const char* extension, const char* text) {
    context_.console().printLine(base_ + extension + text);
    outcome_ = result::kAborted;
    return false;
  }

  bool mayReplaceTarget() {
    if (!existsRemovingEmpty(fs_, file_.imagePath())) return true;
    return context_.dialog.askAboutName("'C", file_.fileNamePart, "`2") == 'y';
  }

  // A part whose presence the header demands, of exactly `size` bytes.
  bool requirePart(const char* extension, std::uint64_t size, const char* wrongSize) {
    const std::string path = part(extension);
    if (!existsRemovingEmpty(fs_, path)) return stop(extension, " not found!");
    if (lengthOf(path) != size) return stop(extension, wrongSize);
    return true;
  }

  // The length of the joined image at most: the header part and every other
  // part there is. A header is NES 2.0 by its sizes fitting the file it
  // heads, and that file is still to be made, so the header part is decoded
  // against what the parts can give. A 16-byte part alone never holds NES
  // 2.0 sizes; with parts that fit them, and pass the size checks below, the
  // joined image (header, PRG and CHR of just these sizes, and what follows)
  // is read as NES 2.0 again.
  std::uint64_t joinedLengthAtMost(const std::string& hdr) {
    std::uint64_t length = lengthOf(hdr);
    for (const char* extension : {"TRN", "PRG", "CHR", "FTR"}) {
      const FileInfo info = fs_.stat(part(extension));
      if (info.kind == FileInfo::Kind::kRegular) length += info.size;
    }
    return length;
  }

  bool takeHeaderFromPart() {
    const std::string hdr = part("HDR");
    {
      RomImage headerPart(fs_.openForReading(hdr), hdr);
      file_.header = decodeHeader(headerPart.headerBytes(), joinedLengthAtMost(hdr));
      headerPart.close();
    }
    layout_ = file_.header.formatOrDefault().layout(file_.header);
    if (!requirePart("PRG", layout_.prgBytes, " is of the wrong size!")) return false;
    if (layout_.trainer && !requirePart("TRN", kTrainerBytes, " is of an invalid size!")) return false;
    if (layout_.chrBytes > 0 && !requirePart("CHR", layout_.chrBytes, " is of the wrong size!")) return false;
    firstSource_ = hdr;
    return true;
  }

  // The whole CHR pages of the optional .CHR part; false when it holds no whole number of them.
  bool countChrPages(std::uint64_t& pages) {
    const std::string path = part("CHR");
    pages = 0;
    if (!existsRemovingEmpty(fs_, path)) return true;
    const std::uint64_t length = lengthOf(path);
    if (length % kChrPageSize != 0) return stop("CHR", " is of an invalid size!");
    pages = length / kChrPageSize;
    return true;
  }

  bool makeUpHeader() {
    const std::string prg = part("PRG");
    if (!existsRemovingEmpty(fs_, prg)) return stop("PRG", " not found!");
    const std::uint64_t prgLength = lengthOf(prg);
    if (prgLength % kPrgPageSize != 0) return stop("PRG", " is of an invalid size!");
    const std::uint64_t prgPages = prgLength / kPrgPageSize;
    const std::string trn = part("TRN");
    const bool trainer = existsRemovingEmpty(fs_, trn);
    if (trainer && lengthOf(trn) != kTrainerBytes) return stop("TRN", " is of an invalid size!");
    std::uint64_t chrPages = 0;
    if (!countChrPages(chrPages)) return false;
    // The made-up header is in the old format when its counts (0-255) hold
    // the parts, else in the first format that states their sizes exactly
    // (NES 2.0 for more than 255 pages).
    std::optional<InesHeader> made;
    const HeaderFormat& old = inesFormat();
    const auto largest = static_cast<std::uint64_t>(old.largestPageCount());
    if (prgPages <= largest && chrPages <= largest) {
      made = old.withPages(InesHeader{}, trainer, static_cast<int>(prgPages), static_cast<int>(chrPages));
    } else {
      made = headerHolding(trainer, prgLength, chrPages * kChrPageSize);
    }
    if (!made) return stop(prgPages > largest ? "PRG" : "CHR", " is too large for any header!");
    file_.header = *made;
    const HeaderFormat& format = file_.header.formatOrDefault();
    layout_ = format.layout(file_.header);
    writeTemporaryHeader(format.encode(file_.header));
    firstSource_ = temporaryHeader_;
    outcome_ = result::kImageCreated;
    return true;
  }

  // A header of the first format that states these sizes exactly, if any.
  static std::optional<InesHeader> headerHolding(bool trainer, std::uint64_t prgBytes, std::uint64_t chrBytes) {
    for (const HeaderFormat* format : headerFormats()) {
      // The header as its bytes read back: a size the format cannot hold does not.
      const InesHeader h = format->decode(
          format->encode(format->withSizes(format->decode(format->blankHeader()), trainer, prgBytes, chrBytes)));
      const ImageLayout layout = format->layout(h);
      if (layout.prgBytes == prgBytes && layout.chrBytes == chrBytes && layout.trainer == trainer) return h;
    }
    return std::nullopt;
  }

  // In the interrupt table from before it exists until it is removed.
  void writeTemporaryHeader(const HeaderBytes& bytes) {
    removeTemporaryHeader();
    madeUpHeader_.emplace(fs_, kMadeUpHeader, file_.directoryPart);
    auto file = fs_.createExclusive(temporaryHeader_);
    file->writeAt(0, bytes.data(), bytes.size());
    file->close();
  }

  // COPY /B <header>+[<trainer>+]<prg>[+<chr>][+<footer>] <target> > NUL
  void copyParts() {
    BinaryCopyCommand copy;
    copy.sources.push_back(firstSource_);
    if (layout_.trainer) copy.sources.push_back(part("TRN"));
    copy.sources.push_back(part("PRG"));
    if (layout_.chrBytes > 0) copy.sources.push_back(part("CHR"));
    if (existsRemovingEmpty(fs_, part("FTR"))) copy.sources.push_back(part("FTR"));
    copy.destination = file_.imagePath();

    std::string text = "COPY /B ";
    for (std::size_t i = 0; i < copy.sources.size(); ++i) {
      if (i > 0) text += '+';
      text += copy.sources[i];
    }
    text += " " + file_.currentPath() + " > NUL";
    interpreter_.run(Command{text, std::move(copy)});
  }

  const CommandContext& context_;
  FileSystem& fs_;
  CurrentFile& file_;
  CommandInterpreter& interpreter_;
  const std::string base_;
  const std::string temporaryHeader_;
  std::optional<WorkingFileGuard> madeUpHeader_;  // while the made-up header may exist
  std::string firstSource_;
  ImageLayout layout_;
  Outcome outcome_ = result::kOk;
};

}  // namespace

Outcome joinImage(const CommandContext& context, CommandInterpreter& interpreter) {
  const std::string& name = context.file.fileNamePart;
  // The made-up header's name is removed at the end of every join, so it can
  // never be the image that a join leaves.
  if (isWorkingFileName(name, kMadeUpHeader)) {
    throw FsError(FsErrorClass::kBadFileName, "the join's own temporary name: " + name);
  }
  Join join(context, interpreter);
  Outcome outcome = result::kOk;
  try {
    outcome = join.run();
  } catch (...) {
    try {
      join.removeTemporaryHeader();
    } catch (...) {
      // The first error is the one to report.
    }
    throw;
  }
  join.removeTemporaryHeader();
  if (outcome == result::kOk || outcome == result::kImageCreated) {
    context.console().printLine(name + " succesfully created!");
  }
  return outcome;
}

}  // namespace quarvo
