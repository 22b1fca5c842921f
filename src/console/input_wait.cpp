#include "console/input_wait.h"

#include <poll.h>

#include <cerrno>
#include <climits>
#include <cmath>

namespace quarvo {

InputWait waitForInput(int fd, int wakeFd, double timeoutSeconds) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  int milliseconds = -1;
  if (timeoutSeconds >= 0) {
    // Rounded up, so that a wait never ends before its time.
    milliseconds = static_cast<int>(std::fmin(std::ceil(timeoutSeconds * 1000.0), INT_MAX));
  }
  const int ready = ::poll(fds, count, milliseconds);
  if (ready < 0) return errno == EINTR ? InputWait::kWoken : InputWait::kReady;  // a broken fd: let read() tell
  if (ready == 0) return InputWait::kTimedOut;
  if (fds[0].revents != 0) return InputWait::kReady;
  return InputWait::kWoken;
}

}  // namespace quarvo
