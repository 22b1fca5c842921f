#include "repair/rewriter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quarvo {
namespace {

constexpr char kTemporaryName[] = "~QUARVO.$$$";
// The second name the backup gets before it takes the backup's name.
constexpr char kBackupLinkName[] = "~QUARVOB.$$$";
constexpr std::size_t kBlockSize = 64 * 1024;

bool sameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return upper(x) == upper(y);
  });
}

// Writes the rebuilt image front to back, in blocks.
class ImageWriter {
 public:
  explicit ImageWriter(File& out) : out_(out), buffer_(kBlockSize) {}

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
    std::fill(buffer_.begin(), buffer_.end(), 0);
    while (count > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlockSize));
      bytes(std::span<const std::uint8_t>(buffer_.data(), n));
      count -= n;
    }
  }

  // A page area: the first pages copied, extra pages as zeros.
  void area(RomImage& source, std::uint64_t from, int oldPages, int newPages, int pageSize) {
    copy(source, from, std::uint64_t(std::min(oldPages, newPages)) * pageSize);
    if (newPages > oldPages) zeros(std::uint64_t(newPages - oldPages) * pageSize);
  }

 private:
  File& out_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
};

void writeRebuiltImage(Session& session, File& out, int newTrainer, int newPrgPages, int newChrPages,
                       bool dropFooter) {
  RomImage& source = *session.image;
  const InesHeader& h = session.header;
  std::array<std::uint8_t, kHeaderSize> header = source.headerBytes();
  std::copy(kInesSignature.begin(), kInesSignature.end(), header.begin());
  header[4] = static_cast<std::uint8_t>(newPrgPages);
  header[5] = static_cast<std::uint8_t>(newChrPages);
  header[6] = encodeByte6(h.mirroring, h.battery, newTrainer, h.fourScreen, h.mapper);
  header[7] = encodeByte7(header[7], h.mapper, h.vsUnisystem);

  const auto sourceEnd = static_cast<std::int64_t>(source.length());
  const std::int64_t footerStart = expectedSize(h);
  const std::int64_t footerLength = !dropFooter && sourceEnd > footerStart ? sourceEnd - footerStart : 0;
  out.reserve(static_cast<std::uint64_t>(expectedSize(newTrainer, newPrgPages, newChrPages) + footerLength));

  ImageWriter writer(out);
  writer.bytes(header);
  if (newTrainer) {
    if (h.trainer) {
      writer.copy(source, kHeaderSize, kTrainerSize);
    } else {
      writer.zeros(kTrainerSize);
    }
  }
  writer.area(source, prgBase(h.trainer), h.prgPages, newPrgPages, kPrgPageSize);
  if (newChrPages != 0) {
    writer.area(source, chrBase(h.trainer, h.prgPages), h.chrPages, newChrPages, kChrPageSize);
  }
  if (footerLength > 0) writer.copy(source, footerStart, footerLength);
  out.sync();
  out.close();
}

// Removes a name if it is there; for clean-up on the way out of a failure,
// where a second error must not hide the first.
void removeQuietly(FileSystem& fs, const std::string& path) noexcept {
  try {
    if (fs.stat(path).kind != FileInfo::Kind::kMissing) fs.remove(path);
  } catch (...) {
  }
}

// The temporary file, deleted again when the rewrite fails before it has
// taken the image's name.
class TemporaryFile {
 public:
  TemporaryFile(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!kept_) removeQuietly(fs_, path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  // It is now the image.
  void keep() { kept_ = true; }

 private:
  FileSystem& fs_;
  std::string path_;
  bool kept_ = false;
};

// The old file becomes the backup. Where hard links exist the backup is a
// second name of the old file, so the image's name stays in place until the
// rebuilt file is renamed over it. Returns false when the old file had to be
// moved away instead (no hard links), which leaves the image's name missing.
bool makeBackup(Session& session, const std::string& image, const std::string& backup) {
  FileSystem& fs = session.fs;
  const std::string link = session.pathInDirectory(kBackupLinkName);
  removeQuietly(fs, link);
  if (!fs.link(image, link)) {
    fs.rename(image, backup);
    return false;
  }
  try {
    fs.rename(link, backup);
  } catch (...) {
    removeQuietly(fs, link);
    throw;
  }
  // A backup that already was another name of the image leaves the link behind.
  removeQuietly(fs, link);
  return true;
}

// The rebuilt image takes the image's name, the old file the backup's (when
// there is one). On a failure the old file is under one of the two names.
void replaceImage(Session& session, const std::string& image, TemporaryFile& temporary,
                  const std::string* backup) {
  FileSystem& fs = session.fs;
  const bool imageStillNamed = backup ? makeBackup(session, image, *backup) : true;
  try {
    fs.rename(temporary.path(), image);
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
  temporary.keep();
  fs.syncDirectoryOf(image);
}

// A name the rewrite cannot give the image's place to: its own backup, or
// one of the rewrite's working files.
std::optional<std::string> reasonNotToRewrite(const std::string& name, const std::string& backupName,
                                              bool withBackup) {
  if (withBackup && sameName(backupName, name)) {
    return name + " would be its own backup, so it was not rewritten.";
  }
  if (sameName(name, kTemporaryName) || sameName(name, kBackupLinkName)) {
    return name + " is a name the rewrite itself uses, so it was not rewritten.";
  }
  return std::nullopt;
}

}  // namespace

void rewriteImage(Session& session, int newTrainer, int newPrgPages, int newChrPages, bool dropFooter) {
  const InesHeader& h = session.header;
  if (newTrainer == h.trainer && newPrgPages == h.prgPages && newChrPages == h.chrPages && !dropFooter) return;

  const std::string& name = session.fileNamePart;
  const std::string backupName = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "BAK";
  const bool withBackup = !session.anySubcommand("B");
  if (const auto reason = reasonNotToRewrite(name, backupName, withBackup)) {
    session.console.printLine(*reason);
    throw StopFile(result::kAborted);
  }
  if (!session.image->file().writable()) {
    throw FsError(FsErrorClass::kAccess, name + " is read-only");
  }

  FileSystem& fs = session.fs;
  const std::string image = fs.onDiskName(session.imagePath());
  const std::string temporaryPath = session.pathInDirectory(kTemporaryName);
  if (fileExists(fs, temporaryPath)) fs.remove(temporaryPath);
  auto out = fs.createExclusive(temporaryPath, fs.stat(image).permissions);
  TemporaryFile temporary(fs, temporaryPath);
  writeRebuiltImage(session, *out, newTrainer, newPrgPages, newChrPages, dropFooter);
  session.closeImage();

  const std::string backup = session.pathInDirectory(backupName);
  replaceImage(session, image, temporary, withBackup ? &backup : nullptr);
  session.openCurrentImage();
}

}  // namespace quarvo
