/*
 * Drops root's effective user and groups for the object's lifetime so that permission bits apply.
 * The groups change before the user, because that still takes root's rights, and after a completed
 * switch the destructor takes them back in reverse order.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>

namespace quarvo::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

}  // namespace

Unprivileged::Unprivileged(const TempDir& dir) {
  if (::geteuid() != 0) {
    available_ = true;
    return;
  }
  // Done while still root: afterwards the process could not give the directory away.
  if (::chown(dir.path().c_str(), kNobody, kNoGroup) != 0) return;
  groups_.resize(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
  if (::getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0) return;
  // Supplementary groups would still grant root's group bits; keep only nogroup.
  const gid_t only[] = {kNoGroup};
  if (::setgroups(1, only) != 0) return;
  if (::setegid(kNoGroup) != 0) return;
  if (::seteuid(kNobody) != 0) {
    (void)::setegid(0);
    return;
  }
  switched_ = true;
  available_ = true;
}

Unprivileged::~Unprivileged() {
  if (!switched_) return;
  (void)::seteuid(0);
  (void)::setegid(0);
  (void)::setgroups(groups_.size(), groups_.data());
}

}  // namespace quarvo::testing
