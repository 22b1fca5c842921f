#include "host/replacement_file.h"

#include <string_view>

namespace quarvo {
namespace {

// One working name per directory, never the rewriter's or the join's. A file
// of that name can only be left over from a run that was cut short (killed,
// the power gone), so it is replaced; a fresh name each time would let such
// leftovers, each as large as an image, pile up.
constexpr char kTemporaryName[] = "~QUARV00.$$$";

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// True when the last component of `path` is the working name, in any case.
bool isTemporaryName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string_view temporary(kTemporaryName);
  if (name.size() != temporary.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (asciiUpper(name[i]) != temporary[i]) return false;
  }
  return true;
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
  // Replacing a leftover of that name would throw such a target away.
  if (isTemporaryName(target_)) throw FsError(FsErrorClass::kBadFileName, "the copy's own working name: " + target_);
  temporary_ = directoryOfPath(target_) + kTemporaryName;
  if (fs_.stat(temporary_).kind == FileInfo::Kind::kRegular) fs_.remove(temporary_);
  file_ = fs_.createExclusive(temporary_, permissions);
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
