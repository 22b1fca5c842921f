#pragma once
// Working files that must not outlive the program when a signal ends it
// (Ctrl-C at the prompt between files, say): a small process-wide table that
// the signal handler can read, since a handler reaches nothing else.

#include <string_view>

namespace quarvo {

inline constexpr int kInterruptCleanupSlots = 4;

// Registers a host path (at most 4095 bytes) in a slot, replacing what the
// slot held. REQUIRES: 0 <= slot < kInterruptCleanupSlots.
void removeOnInterrupt(int slot, std::string_view hostPath);
// Empties a slot: the file stays.
void keepOnInterrupt(int slot);
// Deletes every registered file. Async-signal-safe: only unlink().
void removeInterruptFiles() noexcept;

}  // namespace quarvo
