#pragma once
// The console of a real run: the terminal when there is one, otherwise a
// plain-text transcript on stdout and keys from stdin. A terminal that
// cannot take escape sequences (TERM unset, empty or "dumb") gets the
// transcript too, and its keys are read as from any other terminal.

#include <memory>

#include "console/console.h"
#include "console/progress_line.h"

namespace quarvo {

class SystemConsole {
 public:
  virtual ~SystemConsole() = default;
  virtual Console& console() = 0;
  // The progress line of a long run: on standard error when that is a
  // terminal and standard output is not (the screen or the lines a script
  // reads go there); otherwise one that shows nothing.
  virtual ProgressLine& progressLine() = 0;
};

// How a run talks to its user.
struct ConsoleChoice {
  bool screenOnTerminal = false;  // drawn with escape sequences; else the plain transcript
  bool keysFromTerminal = false;  // read from a terminal in raw key mode; else as a stream
  bool operator==(const ConsoleChoice&) const = default;
};

// The screen goes to the terminal on stdout only when TERM names one that
// takes escape sequences (set, not empty, not "dumb"); keys come from the
// terminal on stdin whatever TERM says. term is nullptr when TERM is unset.
ConsoleChoice chooseConsole(const char* term, bool stdoutIsTerminal, bool stdinIsTerminal);

// Chooses the display and the keyboard with chooseConsole, by TERM and by
// whether stdout and stdin are terminals. A keyboard terminal is put into
// raw mode, and restored on every way out (signals included). SIGPIPE is
// ignored from then on, so that no write is cut off by it: when the reader
// of the transcript goes away, the next write of it ends the program at
// once, quietly and as SIGPIPE would (status 141 in the shell), a working
// file being removed as on any interrupt (terminal_restore.h).
std::unique_ptr<SystemConsole> makeSystemConsole();

}  // namespace quarvo
