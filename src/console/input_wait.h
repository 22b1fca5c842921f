#pragma once
// Waiting for keyboard input without spinning.

#include <functional>

namespace quarvo {

// What a keyboard does when a signal wakes it while it waits for keys (the
// terminal was resized, the program came back from a suspend): `fd` becomes
// readable, `handle` empties it and redraws what needs it.
struct Wakeup {
  int fd = -1;  // -1: nothing wakes the keyboard
  std::function<void()> handle;
};

enum class InputWait { kReady, kTimedOut, kWoken };

// Sleeps in poll() until fd has input or has ended (kReady), wakeFd (when
// >= 0) becomes readable or a signal interrupts the wait (kWoken), or
// timeoutSeconds have passed (kTimedOut; < 0 waits without limit, 0 only looks).
InputWait waitForInput(int fd, int wakeFd, double timeoutSeconds);

}  // namespace quarvo
