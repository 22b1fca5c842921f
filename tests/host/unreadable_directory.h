#pragma once
// Directories whose entries cannot be read, for the rest of a scope. Root
// reads every directory, so a test that runs as root goes on as an
// unprivileged user meanwhile, after opening the temporary tree to that user.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <vector>

#include "support/quarvo_run.h"

namespace quarvo::testing {

class UnreadableDirectories {
 public:
  UnreadableDirectories(const TempDir& tree, std::initializer_list<const char*> names) {
    namespace fs = std::filesystem;
    const bool root = ::geteuid() == 0;
    if (root) {
      fs::permissions(tree.path(), fs::perms::all);
      for (const auto& entry : fs::recursive_directory_iterator(tree.path())) {
        if (entry.is_symlink()) continue;
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : kEveryoneReadWrite);
      }
    }
    for (const char* name : names) {
      paths_.push_back(tree / name);
      ::chmod(paths_.back().c_str(), 0311);  // entered, never listed
    }
    if (root) {
      if (::seteuid(kNobody) != 0) return;
      droppedRoot_ = true;
    }
    effective_ = true;
    for (const auto& path : paths_) {
      if (DIR* dir = ::opendir(path.c_str())) {
        ::closedir(dir);
        effective_ = false;
      }
    }
  }

  ~UnreadableDirectories() {
    if (droppedRoot_) (void)::seteuid(0);
    for (const auto& path : paths_) ::chmod(path.c_str(), 0755);
  }

  UnreadableDirectories(const UnreadableDirectories&) = delete;
  UnreadableDirectories& operator=(const UnreadableDirectories&) = delete;

  // False where read access cannot be taken away (the test should skip).
  bool effective() const { return effective_; }

 private:
  static constexpr uid_t kNobody = 65534;
  static constexpr auto kEveryoneReadWrite =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
      std::filesystem::perms::group_read | std::filesystem::perms::group_write |
      std::filesystem::perms::others_read | std::filesystem::perms::others_write;

  std::vector<std::filesystem::path> paths_;
  bool droppedRoot_ = false;
  bool effective_ = false;
};

}  // namespace quarvo::testing
