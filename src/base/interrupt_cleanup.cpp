#include "base/interrupt_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace quarvo {
namespace {

struct Slot {
  char path[4096];
  std::atomic<bool> armed{false};
};

Slot slots[kInterruptCleanupSlots];

}  // namespace

void removeOnInterrupt(int slot, std::string_view hostPath) {
  Slot& s = slots[slot];
  s.armed = false;  // a handler never sees a half-copied path
  const std::size_t n = hostPath.size() < sizeof s.path - 1 ? hostPath.size() : sizeof s.path - 1;
  std::memcpy(s.path, hostPath.data(), n);
  s.path[n] = '\0';
  s.armed = true;
}

void keepOnInterrupt(int slot) { slots[slot].armed = false; }

void removeInterruptFiles() noexcept {
  for (Slot& s : slots) {
    if (s.armed.exchange(false)) ::unlink(s.path);
  }
}

}  // namespace quarvo
