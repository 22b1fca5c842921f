#include "rebuild/rewriter.h"

#include <algorithm>
#include <vector>

#include "base/block_size.h"
#include "base/text.h"
#include "host/replacement_file.h"
#include "host/working_files.h"

namespace quarvo {
namespace {

// Writes the rebuilt image front to back, in blocks.
class ImageWriter {
 public:
  explicit ImageWriter(File& out) : out_(out) {}

  void bytes(std::span<const std::uint8_t> data) {
    out_.writeAt(position_, data.data(), data.size());
    position_ += data.size();
  }

  // `count` bytes of the source from `from` on (zeros past its end).
  void copy(RomImage& source, std::uint64_t from, std::uint64_t count) {
    const std::uint64_t copied = copyBetweenFiles(source.file(), from, out_, position_, count);
    position_ += copied;
    zeros(count - copied);
  }

  void zeros(std::uint64_t count) {
    if (count == 0) return;
    if (buffer_.empty()) buffer_.resize(kBlockSize);
    while (count > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize));
      bytes(std::span<const std::uint8_t>(buffer_.data(), n));
      count -= n;
    }
  }

  // An area: the first bytes copied, the rest (when it grows) as zeros.
  void area(RomImage& source, std::uint64_t from, std::uint64_t oldBytes, std::uint64_t newBytes) {
    copy(source, from, std::min(oldBytes, newBytes));
    if (newBytes > oldBytes) zeros(newBytes - oldBytes);
  }

 private:
  File& out_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
};

void writeRebuiltImage(CurrentFile& file, File& out, const InesHeader& newHeader, bool dropFooter) {
  RomImage& source = *file.image;
  const HeaderFormat& format = file.header.formatOrDefault();
  const ImageLayout from = format.layout(file.header);
  const ImageLayout to = format.layout(newHeader);

  const std::uint64_t sourceEnd = source.length();
  // What follows the CHR data: data of the image, then perhaps a footer.
  const std::uint64_t restStart = from.chrEnd();
  const std::uint64_t restEnd = dropFooter ? from.footerStart(sourceEnd) : sourceEnd;
  const std::uint64_t rest = restEnd > restStart ? restEnd - restStart : 0;
  out.reserve(to.chrEnd() + rest);

  ImageWriter writer(out);
  writer.bytes(format.encode(newHeader));
  if (to.trainer) {
    if (from.trainer) {
      writer.copy(source, kHeaderSize, kTrainerSize);
    } else {
      writer.zeros(kTrainerSize);
    }
  }
  writer.area(source, from.prgBase(), from.prgBytes, to.prgBytes);
  if (to.chrBytes != 0) writer.area(source, from.chrBase(), from.chrBytes, to.chrBytes);
  if (rest > 0) writer.copy(source, restStart, rest);
}

// Removes a name if it is there; for clean-up on the way out of a failure,
// where a second error must not hide the first.
void removeQuietly(FileSystem& fs, const std::string& path) noexcept {
  try {
    if (fs.stat(path).kind != FileInfo::Kind::kMissing) fs.remove(path);
  } catch (...) {
  }
}

// The old file becomes the backup. Where hard links exist the backup is a
// second name of the old file, so the image's name stays in place until the
// rebuilt file is renamed over it. Returns false when the old file had to be
// moved away instead (no hard links), which leaves the image's name missing.
// The second name is in the interrupt table while it may exist: deleting it
// never costs a byte, as it is one more name of the old file.
bool makeBackup(FileSystem& fs, const CurrentFile& file, const std::string& image, const std::string& backup) {
  removeQuietly(fs, workingFilePath(WorkingFile::kBackupLink, file.directoryPart));
  bool linked = false;
  {
    const WorkingFileGuard link(fs, WorkingFile::kBackupLink, file.directoryPart);
    linked = fs.link(image, link.path());
    if (linked) {
      try {
        fs.rename(link.path(), backup);
      } catch (...) {
        removeQuietly(fs, link.path());
        throw;
      }
      // A backup that already was another name of the image leaves the link behind.
      removeQuietly(fs, link.path());
    }
  }
  if (!linked) fs.rename(image, backup);
  return linked;
}

// The rebuilt image takes the image's name, the old file the backup's (when
// there is one). On a failure the old file is under one of the two names.
void replaceImage(FileSystem& fs, const CurrentFile& file, const std::string& image, ReplacementFile& rebuilt,
                  const std::string* backup) {
  const bool imageStillNamed = backup ? makeBackup(fs, file, image, *backup) : true;
  try {
    rebuilt.commit();
  } catch (...) {
    if (!imageStillNamed) {
      try {
        fs.rename(*backup, image);
      } catch (...) {
        // The old file stays complete under the backup name.
      }
    }
    throw;
  }
}

// A name the rewrite cannot give the image's place to: its own backup, or
// one of the rewrite's working files.
std::optional<RewriteRefusal> reasonNotToRewrite(const std::string& name, const std::string& backupName,
                                                 bool withBackup) {
  if (withBackup && sameIgnoringCase(backupName, name)) {
    return RewriteRefusal{name + " would be its own backup, so it was not rewritten."};
  }
  if (isWorkingFileName(name, WorkingFile::kImage) || isWorkingFileName(name, WorkingFile::kBackupLink)) {
    return RewriteRefusal{name + " is a name the rewrite itself uses, so it was not rewritten."};
  }
  return std::nullopt;
}

// Puts new content in the image's place: refuses a name the rewrite cannot
// replace, writes the content through the working file, and leaves the new
// image open.
template <typename WriteContent>
std::optional<RewriteRefusal> replaceContent(FileSystem& fs, CurrentFile& file, bool withBackup,
                                             WriteContent writeContent) {
  const std::string& name = file.fileNamePart;
  const std::string backupName = backupNameOf(name);
  if (auto reason = reasonNotToRewrite(name, backupName, withBackup)) return reason;
  if (!file.image->file().writable()) {
    throw FsError(FsErrorClass::kAccess, name + " is read-only");
  }

  const std::string image = fs.onDiskName(file.imagePath());
  ReplacementFile rebuilt(fs, image, WorkingFile::kImage, file.directoryPart, fs.stat(image).permissions);
  writeContent(rebuilt.file());
  rebuilt.finishWriting();
  file.close();

  const std::string backup = file.pathInDirectory(backupName);
  replaceImage(fs, file, image, rebuilt, withBackup ? &backup : nullptr);
  file.open(fs);
  return std::nullopt;
}

}  // namespace

std::string backupNameOf(const std::string& name) {
  return name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "BAK";
}

std::optional<RewriteRefusal> rewriteRefusal(const std::string& name, bool withBackup) {
  return reasonNotToRewrite(name, backupNameOf(name), withBackup);
}

std::optional<RewriteRefusal> rewriteImage(FileSystem& fs, CurrentFile& file, const InesHeader& newHeader,
                                           RewriteOptions options) {
  const HeaderFormat& format = file.header.formatOrDefault();
  if (format.layout(newHeader) == format.layout(file.header) && !options.dropFooter) return std::nullopt;
  return replaceContent(fs, file, options.withBackup,
                        [&](File& out) { writeRebuiltImage(file, out, newHeader, options.dropFooter); });
}

std::optional<RewriteRefusal> rebuildWithHeader(FileSystem& fs, CurrentFile& file, const HeaderBytes& header,
                                                std::uint64_t from, std::uint64_t count, bool withBackup) {
  return replaceContent(fs, file, withBackup, [&](File& out) {
    out.reserve(kHeaderSize + count);
    ImageWriter writer(out);
    writer.bytes(header);
    writer.copy(*file.image, from, count);
  });
}

}  // namespace quarvo
