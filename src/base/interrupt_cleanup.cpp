/*
 * Keeps a fixed table of paths to delete if a signal ends the program. Normal code arms and
 * empties slots, directly or through an InterruptRegistration; removeInterruptFiles then deletes
 * whatever is still armed. InterruptsHeld blocks the ending signals around steps that must stay
 * whole.
 */
#include "base/interrupt_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace quarvo {
namespace {

struct Slot {
  char path[4096];
  std::atomic<bool> armed{false};
  bool directory = false;
};

Slot slots[kInterruptCleanupSlots];

void arm(int slot, std::string_view hostPath, bool directory) {
  Slot& s = slots[slot];
  s.armed = false;  // a handler never sees a half-copied path
  const std::size_t n = hostPath.size() < sizeof s.path - 1 ? hostPath.size() : sizeof s.path - 1;
  std::memcpy(s.path, hostPath.data(), n);
  s.path[n] = '\0';
  s.directory = directory;
  s.armed = true;
}

}  // namespace

void removeOnInterrupt(int slot, std::string_view hostPath) { arm(slot, hostPath, false); }

void removeDirectoryOnInterrupt(int slot, std::string_view hostPath) { arm(slot, hostPath, true); }

void keepOnInterrupt(int slot) { slots[slot].armed = false; }

InterruptRegistration::InterruptRegistration(int slot, std::string_view hostPath, Kind kind) : slot_(slot) {
  arm(slot, hostPath, kind == Kind::kDirectory);
}

InterruptRegistration::~InterruptRegistration() { keepOnInterrupt(slot_); }

// The exchange disarms a slot as it is taken, so a second call does not delete the same path
// again. Files go first because rmdir removes only empty directories.
void removeInterruptFiles() noexcept {
  for (Slot& s : slots) {
    if (!s.directory && s.armed.exchange(false)) ::unlink(s.path);
  }
  for (Slot& s : slots) {
    if (s.directory && s.armed.exchange(false)) ::rmdir(s.path);
  }
}

InterruptsHeld::InterruptsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  ::sigprocmask(SIG_BLOCK, &ending, &previous_);
}

// Restoring the saved mask, not just unblocking, lets holds nest: an inner one ending leaves the
// signals blocked for the outer.
InterruptsHeld::~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace quarvo
