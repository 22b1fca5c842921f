#pragma once
// The console of a real run: the terminal when there is one, otherwise a
// plain-text transcript on stdout and keys from stdin.

#include <memory>

#include "console/console.h"

namespace quarvo {

class SystemConsole {
 public:
  virtual ~SystemConsole() = default;
  virtual Console& console() = 0;
};

// Chooses the display by whether stdout is a terminal and the keyboard by
// whether stdin is one. A terminal is put into raw mode, and restored on every
// way out (signals included). SIGPIPE is ignored from then on: when the reader
// of the transcript goes away, the rest of it is dropped and the program
// goes on, so no rewrite of an image is cut off half-way.
std::unique_ptr<SystemConsole> makeSystemConsole();

}  // namespace quarvo
