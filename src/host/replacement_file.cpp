#include "host/replacement_file.h"

#include <cstdio>

namespace quarvo {
namespace {

constexpr int kNameAttempts = 100;

// "~QUARV00.$$$" to "~QUARV99.$$$": never the rewriter's or the join's names.
std::string temporaryName(int attempt) {
  char name[16];
  std::snprintf(name, sizeof name, "~QUARV%02d.$$$", attempt);
  return name;
}

bool isMissing(FileSystem& fs, const std::string& path) {
  return fs.stat(path).kind == FileInfo::Kind::kMissing;
}

}  // namespace

std::string directoryOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return "";
}

ReplacementFile::ReplacementFile(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {
  const FileInfo existing = fs_.stat(target_);
  std::uint32_t permissions = 0644;
  switch (existing.kind) {
    case FileInfo::Kind::kMissing: break;
    case FileInfo::Kind::kRegular:
      // No write bit for anybody is the read-only attribute of this file system.
      if ((existing.permissions & 0222) == 0) throw FsError(FsErrorClass::kAccess, target_ + " is read-only");
      permissions = existing.permissions;
      break;
    default: throw FsError(FsErrorClass::kAccess, "not a file: " + target_);
  }
  const std::string directory = directoryOfPath(target_);
  for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
    const std::string candidate = directory + temporaryName(attempt);
    if (!isMissing(fs_, candidate)) continue;
    try {
      file_ = fs_.createExclusive(candidate, permissions);
      temporary_ = candidate;
    } catch (const FsError&) {
      // Another program took the name in between: try the next one.
      if (isMissing(fs_, candidate)) throw;
    }
  }
  if (!file_) throw FsError(FsErrorClass::kOther, "no free temporary name in " + directory);
}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  try {
    file_->close();
  } catch (...) {
    // The file is being given up; its close error adds nothing.
  }
  try {
    fs_.remove(temporary_);
  } catch (...) {
    // An error is already on its way; the first one counts.
  }
}

void ReplacementFile::commit() {
  file_->sync();
  file_->close();
  fs_.rename(temporary_, target_);
  committed_ = true;
  fs_.syncDirectoryOf(target_);
}

}  // namespace quarvo
