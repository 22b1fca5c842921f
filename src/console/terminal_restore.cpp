#include "console/terminal_restore.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

#include "base/interrupt_cleanup.h"

namespace quarvo {
namespace {

constexpr std::size_t kExitMoveSize = 128;
// Default colours, a visible cursor, the keypad sending digits again.
constexpr char kResetAndShowCursor[] = "\x1b[0m\x1b[?25h\x1b>";
// The keypad in application mode: its keys send sequences of their own, so
// that keypad Enter and the keypad digits are told from Enter and the digits.
constexpr char kKeypadKeys[] = "\x1b=";

// The ending signals: those a user sends, then those of a crash (the
// terminal comes back before the core dump or the sanitizer's report).
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                   SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

// Everything the signal handlers touch. Only async-signal-safe calls use it
// from a handler: write(), tcsetattr(), sigaction(), sigprocmask(), raise().
struct State {
  volatile std::sig_atomic_t active = 0;
  int keyboardFd = -1;
  bool raw = false;
  termios saved{};
  termios rawModes{};
  int screenFd = -1;
  // Two buffers for the exit move: the program fills the one not in use and
  // then switches, so a handler always finds a whole sequence.
  char exitMove[2][kExitMoveSize]{};
  volatile std::sig_atomic_t exitLength[2]{};
  volatile std::sig_atomic_t exitIndex = 0;
  volatile std::sig_atomic_t exitMoveSent = 0;  // once: an abort after a failure must not move it again
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile std::sig_atomic_t redraw = 0;
  struct sigaction previous[kHandledCount]{};
  std::terminate_handler previousTerminate = nullptr;
  bool atExitRegistered = false;
};
State state;

void writeAllSignalSafe(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The terminal as the program found it (the key modes) and as a shell wants
// it (default colours, a visible cursor, the cursor below the last screen
// when asked).
void giveBack(bool withExitMove) {
  if (state.screenFd >= 0) {
    if (withExitMove && !state.exitMoveSent) {
      state.exitMoveSent = 1;
      const int index = state.exitIndex;
      writeAllSignalSafe(state.screenFd, state.exitMove[index], static_cast<std::size_t>(state.exitLength[index]));
    }
    writeAllSignalSafe(state.screenFd, kResetAndShowCursor, sizeof kResetAndShowCursor - 1);
  }
  if (state.raw) ::tcsetattr(state.keyboardFd, TCSANOW, &state.saved);
}

// A job continued in the background is stopped by tcsetattr until it comes
// to the foreground; the call is then repeated.
void takeOver() {
  if (!state.raw) return;
  while (::tcsetattr(state.keyboardFd, TCSANOW, &state.rawModes) != 0 && errno == EINTR) {
  }
  if (state.screenFd >= 0) writeAllSignalSafe(state.screenFd, kKeypadKeys, sizeof kKeypadKeys - 1);
}

void wake() {
  if (state.wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(state.wakeWrite, &byte, 1);  // a full pipe wakes anyway
  }
}

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;  // the file work of the program is not disturbed
  sigemptyset(&action.sa_mask);
  for (int other : kHandledSignals) sigaddset(&action.sa_mask, other);
  ::sigaction(signal, &action, nullptr);
}

// Lets a signal do what it did before the program took it over (end or
// stop the program, or a sanitizer's report), now.
void raiseAsBefore(int signal) {
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    if (kHandledSignals[i] == signal) ::sigaction(signal, &state.previous[i], nullptr);
  }
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

void onEndingSignal(int signal) {
  removeInterruptFiles();
  giveBack(true);
  raiseAsBefore(signal);
  ::_exit(128 + signal);  // reached only when the earlier action did not end the program
}

void onStopSignal(int) {
  const int savedErrno = errno;
  giveBack(true);
  raiseAsBefore(SIGTSTP);  // stops here until SIGCONT
  setHandler(SIGTSTP, onStopSignal);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  takeOver();
  state.exitMoveSent = 0;
  state.redraw = 1;
  wake();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  state.redraw = 1;
  wake();
  errno = savedErrno;
}

// exit() called before the program finished its screen.
void atExit() {
  if (state.active) giveBack(true);
}

[[noreturn]] void onTerminate() {
  if (state.active) giveBack(true);
  if (state.previousTerminate) state.previousTerminate();
  std::abort();
}

// Raw key mode with the signal keys kept.
termios rawFrom(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

void endAsSignalled(int signal) {
  removeInterruptFiles();
  if (state.active) giveBack(true);
  struct sigaction byDefault{};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // reached only when the signal could not end the program
}

TerminalRestore::TerminalRestore(int keyboardFd, int screenFd) {
  state.keyboardFd = keyboardFd;
  state.screenFd = screenFd;
  state.exitLength[0] = 0;
  state.exitLength[1] = 0;
  state.exitMoveSent = 0;
  state.redraw = 0;
  state.raw = keyboardFd >= 0 && ::tcgetattr(keyboardFd, &state.saved) == 0;
  if (state.raw) state.rawModes = rawFrom(state.saved);

  int wakePipe[2];
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    state.wakeRead = wakePipe[0];
    state.wakeWrite = wakePipe[1];
  }
  for (std::size_t i = 0; i < kHandledCount; ++i) ::sigaction(kHandledSignals[i], nullptr, &state.previous[i]);
  // A signal ignored when the program started (nohup, a background job)
  // stays ignored.
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    if (state.previous[i].sa_handler == SIG_IGN) continue;
    const int signal = kHandledSignals[i];
    if (signal == SIGTSTP) setHandler(signal, onStopSignal);
    else if (signal == SIGCONT) setHandler(signal, onContinue);
    else if (signal == SIGWINCH) setHandler(signal, onResize);
    else setHandler(signal, onEndingSignal);
  }
  state.previousTerminate = std::set_terminate(onTerminate);
  if (!state.atExitRegistered) state.atExitRegistered = std::atexit(atExit) == 0;
  state.active = 1;
  takeOver();
}

TerminalRestore::~TerminalRestore() {
  for (std::size_t i = 0; i < kHandledCount; ++i) ::sigaction(kHandledSignals[i], &state.previous[i], nullptr);
  std::set_terminate(state.previousTerminate);
  restore();
  state.active = 0;
  if (state.wakeRead >= 0) ::close(state.wakeRead);
  if (state.wakeWrite >= 0) ::close(state.wakeWrite);
  state.wakeRead = state.wakeWrite = -1;
  state.raw = false;
  state.screenFd = state.keyboardFd = -1;
}

void TerminalRestore::restore() {
  if (state.raw) ::tcsetattr(state.keyboardFd, TCSADRAIN, &state.saved);
  if (state.screenFd >= 0) writeAllSignalSafe(state.screenFd, kResetAndShowCursor, sizeof kResetAndShowCursor - 1);
}

void TerminalRestore::setExitMove(std::string_view bytes) {
  const int spare = 1 - state.exitIndex;
  const std::size_t length = std::min(bytes.size(), kExitMoveSize);
  if (length > 0) std::memcpy(state.exitMove[spare], bytes.data(), length);
  state.exitLength[spare] = static_cast<std::sig_atomic_t>(length);
  state.exitIndex = spare;
}

int TerminalRestore::wakeFd() const { return state.wakeRead; }

void TerminalRestore::drainWake() {
  char bytes[64];
  while (state.wakeRead >= 0 && ::read(state.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

bool TerminalRestore::takeRedrawRequest() {
  const bool asked = state.redraw != 0;
  state.redraw = 0;
  return asked;
}

}  // namespace quarvo
