#pragma once
// One Session for tests of the pieces below the whole program: the parts of
// a ProgramRig (a screen model on a do-nothing display, scripted keys on a
// virtual clock, the built-in interpreter) on a temporary directory as the
// current directory.

#include <string>

#include "console/console.h"
#include "console/display.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "driver/session.h"
#include "support/program_rig.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

struct SessionRig {
  TempDir dir;
  NullDisplay display;
  ProgramRig parts{display, ProgramRig::Files::inDirectory(dir.path())};
  VirtualClock& clock = parts.clock;
  ScriptKeyboard& keys = parts.keys;
  Console& console = parts.console;
  FileSystem& fs = parts.hostFileSystem();
  CommandInterpreter& interpreter = parts.interpreter();
  Session session{console, fs, interpreter, parts.streams};

  // 1-based, as on the screen.
  std::string row(int oneBasedRow) const { return parts.row(oneBasedRow); }
  int foreground(int row, int col) const { return parts.foreground(row, col); }
  int background(int row, int col) const { return parts.background(row, col); }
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
