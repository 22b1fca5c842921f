#pragma once
// One Session for tests of the pieces below the whole program: a screen
// model on a do-nothing display, scripted keys on a virtual clock, and a
// temporary directory as the current directory.

#include <string>

#include "console/console.h"
#include "console/display.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "driver/session.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

struct SessionRig {
  TempDir dir;
  VirtualClock clock;
  ScriptKeyboard keys{clock};
  NullDisplay display;
  Console console{display, keys, clock};
  PosixFileSystem fs{PosixFileSystem::Options{dir.path().string(), {}}};
  BuiltinInterpreter interpreter{fs};
  Session session{console, fs, interpreter};

  // 1-based, as on the screen.
  std::string row(int oneBasedRow) const { return console.screen().rowUtf8(oneBasedRow - 1); }
  int foreground(int row, int col) const {
    return attrForeground(console.screen().cell(row - 1, col - 1).attr);
  }
  int background(int row, int col) const {
    return attrBackground(console.screen().cell(row - 1, col - 1).attr);
  }
  // The foregrounds of a row's first `count` cells, one hex digit each.
  std::string foregrounds(int row, std::size_t count) const {
    std::string digits;
    for (std::size_t col = 1; col <= count; ++col) {
      digits.push_back("0123456789ABCDEF"[foreground(row, static_cast<int>(col))]);
    }
    return digits;
  }
};

}  // namespace quarvo::testing
