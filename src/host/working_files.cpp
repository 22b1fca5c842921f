#include "host/working_files.h"

#include "base/text.h"

namespace quarvo {

std::string workingFilePath(WorkingFile kind, std::string_view directoryPart) {
  std::string path(directoryPart);
  path += workingFileName(kind);
  return path;
}

bool isWorkingFileName(std::string_view name, WorkingFile kind) {
  return sameIgnoringCase(name, workingFileName(kind));
}

WorkingFileGuard::WorkingFileGuard(FileSystem& fs, WorkingFile kind, std::string_view directoryPart)
    : fs_(fs), slot_(static_cast<int>(kind)), path_(workingFilePath(kind, directoryPart)) {
  fs_.removeOnInterrupt(slot_, path_);
}

WorkingFileGuard::~WorkingFileGuard() { release(); }

void WorkingFileGuard::release() noexcept {
  if (!registered_) return;
  registered_ = false;
  try {
    fs_.keepOnInterrupt(slot_);
  } catch (...) {
    // Emptying a slot has nothing to fail on.
  }
}

void WorkingFileGuard::renameTo(const std::string& to) {
  const InterruptsHeld held;
  release();
  try {
    fs_.rename(path_, to);
  } catch (...) {
    try {
      fs_.removeOnInterrupt(slot_, path_);
      registered_ = true;
    } catch (...) {
      // It was registered a moment ago; the rename's failure is the one to report.
    }
    throw;
  }
}

}  // namespace quarvo
