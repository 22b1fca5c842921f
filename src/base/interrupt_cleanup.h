#pragma once
// Working files that must not outlive the program when a signal ends it
// (Ctrl-C at the prompt between files, or during a rebuild, say): a small
// process-wide table that the signal handler can read, since a handler
// reaches nothing else.

#include <signal.h>

#include <string_view>

namespace quarvo {

inline constexpr int kInterruptCleanupSlots = 8;

// Registers a host path (at most 4095 bytes) in a slot, replacing what the
// slot held: a file, or with removeDirectoryOnInterrupt an empty directory.
// REQUIRES: 0 <= slot < kInterruptCleanupSlots.
void removeOnInterrupt(int slot, std::string_view hostPath);
void removeDirectoryOnInterrupt(int slot, std::string_view hostPath);
// Empties a slot: the file stays.
void keepOnInterrupt(int slot);
// A host path in a slot for the object's lifetime: removeOnInterrupt (or
// removeDirectoryOnInterrupt) when it is made, keepOnInterrupt when it goes,
// whichever way that is.
class InterruptRegistration {
 public:
  enum class Kind { kFile, kDirectory };
  // REQUIRES: 0 <= slot < kInterruptCleanupSlots, and no other registration
  // of the slot alive.
  InterruptRegistration(int slot, std::string_view hostPath, Kind kind);
  ~InterruptRegistration();
  InterruptRegistration(const InterruptRegistration&) = delete;
  InterruptRegistration& operator=(const InterruptRegistration&) = delete;

 private:
  int slot_;
};

// Deletes every registered file, then every registered directory (which the
// files may have been in). Async-signal-safe: only unlink() and rmdir().
void removeInterruptFiles() noexcept;

// Holds back the signals that end the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) for its lifetime; one that came meanwhile arrives at the end.
// For a step that must not be cut in two, such as a registered working file
// taking another file's name and leaving its slot.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace quarvo
