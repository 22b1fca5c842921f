#pragma once
// Permission bits do not stop root. A test that needs them to bite runs its
// middle part as the user "nobody" when it runs as root: the effective ids
// are changed for the lifetime of this object and given back afterwards.

#include <sys/types.h>

#include <vector>

#include "support/quarvo_run.h"

namespace quarvo::testing {

class Unprivileged {
 public:
  // Hands `dir` to the unprivileged user and becomes that user (as root);
  // does nothing otherwise. available() says whether the bits now bite.
  explicit Unprivileged(const TempDir& dir);
  ~Unprivileged();
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

  bool available() const { return available_; }

 private:
  std::vector<gid_t> groups_;  // root's own, given back at the end
  bool switched_ = false;
  bool available_ = false;
};

}  // namespace quarvo::testing
