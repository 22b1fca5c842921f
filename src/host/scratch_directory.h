#pragma once
// A private directory for the program's own working files, for when the
// place they usually go cannot take them (the wildcard walk's listings in a
// read-only current directory): made when first asked for, readable by its
// owner alone, and removed with whatever is left in it when this object goes
// or when a signal ends the program.

#include <functional>
#include <optional>
#include <string>

#include "base/interrupt_cleanup.h"

namespace quarvo {

class ScratchDirectory {
 public:
  ScratchDirectory() = default;
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory's host path, made now if need be under $TMPDIR (an
  // absolute path), else under /tmp. A directory that `usable` turns down is
  // removed and the next place tried. "" when no place gives one; that
  // answer stays.
  const std::string& hostPath(const std::function<bool(const std::string&)>& usable);

 private:
  std::optional<InterruptRegistration> registration_;  // while a directory of ours exists
  std::string path_;
  bool tried_ = false;
};

}  // namespace quarvo
