#pragma once
// Takes the terminal over for the program and gives it back on every way
// out: the normal end, an exception that ends the program, exit(), and the
// signals that end or stop it.
//
// While it lives, the keyboard terminal is in raw key mode: no line editing,
// no echo, no flow control (Ctrl-S and Ctrl-Q arrive as keys), CR not turned
// into LF; Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals, so Ctrl-C ends
// the program. On SIGINT, SIGTERM, SIGHUP or SIGQUIT, and on the signals of a
// crash (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL), the terminal modes come
// back, the colours are reset, the cursor is shown below the last screen, and
// the signal then does what it did before (ends the program, dumps core, lets
// a sanitizer report). On SIGTSTP the same is done
// before the program stops; on SIGCONT the raw mode returns and the screen
// is drawn again. SIGWINCH asks for a redraw at the new size.
//
// Signal handlers can reach only process-wide state, so this keeps its state
// in one static place: at most one TerminalRestore may exist at a time.

#include <string_view>

namespace quarvo {

class TerminalRestore {
 public:
  // keyboardFd: a terminal to put into raw key mode, or -1. screenFd: the
  // terminal that shows the screen, or -1 (then no colour reset or cursor
  // codes are ever written, e.g. into a log file). A keyboardFd whose modes
  // cannot be read is left alone.
  // REQUIRES: no other TerminalRestore exists.
  TerminalRestore(int keyboardFd, int screenFd);
  // Gives the terminal back (restore()) and removes the handlers.
  ~TerminalRestore();
  TerminalRestore(const TerminalRestore&) = delete;
  TerminalRestore& operator=(const TerminalRestore&) = delete;

  // Gives the terminal back now: the saved key modes, colours reset, cursor
  // shown. Safe to call more than once.
  void restore();

  // Bytes that put the cursor below the last screen; sent first when a
  // signal ends or stops the program. Empty once the program has finished
  // its screen itself. Bytes beyond the 128th are dropped.
  void setExitMove(std::string_view bytes);

  // Readable when a signal asks the program for attention (a resize, a
  // return from suspend): keyboards wait on it beside their input.
  int wakeFd() const;
  // Empties the wake descriptor.
  void drainWake();
  // True once after each resize or return from suspend.
  bool takeRedrawRequest();
};

// Ends the program at once as `signal` ends it by default (SIGPIPE: the
// reader of the output went away): the working files of the interrupt table
// go, as on any interrupt, a terminal the program holds is given back, and
// the signal then ends the process, whatever it was set to before.
[[noreturn]] void endAsSignalled(int signal);

}  // namespace quarvo
