#pragma once
// A directory whose entries cannot be read, for the rest of a scope. Root
// reads every directory, so a test that runs as root goes on as an
// unprivileged user meanwhile, after opening the temporary tree to that user.

#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <filesystem>

#include "support/quarvo_run.h"

namespace quarvo::testing {

class UnreadableDirectory {
 public:
  UnreadableDirectory(const TempDir& tree, const std::string& name) : path_(tree / name) {
    namespace fs = std::filesystem;
    if (::geteuid() == 0) {
      fs::permissions(tree.path(), fs::perms::all);
      for (const auto& entry : fs::recursive_directory_iterator(tree.path())) {
        if (entry.is_symlink()) continue;
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : kEveryoneReadWrite);
      }
    }
    ::chmod(path_.c_str(), 0311);  // entered, never listed
    if (::geteuid() == 0) {
      if (::seteuid(kNobody) != 0) return;
      droppedRoot_ = true;
    }
    if (DIR* dir = ::opendir(path_.c_str())) {
      ::closedir(dir);
    } else {
      effective_ = true;
    }
  }

  ~UnreadableDirectory() {
    if (droppedRoot_) (void)::seteuid(0);
    ::chmod(path_.c_str(), 0755);
  }

  // False where read access cannot be taken away (the test should skip).
  bool effective() const { return effective_; }

 private:
  static constexpr uid_t kNobody = 65534;
  static constexpr auto kEveryoneReadWrite =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
      std::filesystem::perms::group_read | std::filesystem::perms::group_write |
      std::filesystem::perms::others_read | std::filesystem::perms::others_write;

  std::filesystem::path path_;
  bool droppedRoot_ = false;
  bool effective_ = false;
};

}  // namespace quarvo::testing
