#include "host/scratch_directory.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "host/working_files.h"

namespace quarvo {
namespace {

// Empties the directory (the program's files alone are in it) and removes it.
void removeDirectory(const std::string& path) {
  if (DIR* dir = ::opendir(path.c_str())) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) ::unlink((path + "/" + name).c_str());
  }
  ::rmdir(path.c_str());
}

std::vector<std::string> places() {
  std::vector<std::string> parents;
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && tmpdir[0] == '/') parents.emplace_back(tmpdir);
  parents.emplace_back("/tmp");
  return parents;
}

}  // namespace

// The directory goes first, then its registration (a member).
ScratchDirectory::~ScratchDirectory() {
  if (!path_.empty()) removeDirectory(path_);
}

const std::string& ScratchDirectory::hostPath(const std::function<bool(const std::string&)>& usable) {
  if (tried_) return path_;
  tried_ = true;
  for (std::string parent : places()) {
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    std::string pattern = (parent == "/" ? "" : parent) + "/quarvo-XXXXXX";
    {
      // Made and registered as one step: no signal leaves it behind.
      const InterruptsHeld held;
      if (!::mkdtemp(pattern.data())) continue;
      registration_.emplace(kScratchDirectorySlot, pattern, InterruptRegistration::Kind::kDirectory);
    }
    if (usable(pattern)) {
      path_ = pattern;
      break;
    }
    removeDirectory(pattern);
    registration_.reset();
  }
  return path_;
}

}  // namespace quarvo
