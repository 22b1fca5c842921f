#pragma once
// Helpers for the header editor's tests: keys written as words, small images,
// and a whole-program run that keeps the screen as it stood at each key.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

// Presses the keys of a blank-separated script: the names Up, Down, Left,
// Right, Enter, KeypadEnter, Esc, Backspace, Tab, Space, Ctrl+S, or a single
// character typed on its key ("s", "S", "7"). Returns how many keys it pressed.
std::size_t pressKeys(ScriptKeyboard& keyboard, std::string_view script);

// An image whose header holds these bytes 4-7, "JUNK" and 1-4 in bytes 8-15,
// followed by `dataBytes` bytes of a pattern (0 gives a bare 16-byte header).
Bytes imageWithHeader(std::array<std::uint8_t, 4> bytes4to7, std::size_t dataBytes);

// The program run in `directory` like QuarvoRun, keeping a copy of the screen
// each time the program asks for a key. With `readOnly`, every file opened for
// byte access is opened for reading only, as a file without write permission is.
class ScreenAtKeyRun {
 public:
  explicit ScreenAtKeyRun(const std::filesystem::path& directory, bool readOnly = false);
  ~ScreenAtKeyRun();

  ScriptKeyboard& keys() { return script_; }
  int run(const std::vector<std::string>& arguments);

  // The screen when the program asked for key `index` (0-based, in the order
  // the keys were pressed).
  const ScreenModel& screenAtKey(std::size_t index) const;
  std::size_t keyRequests() const;
  // The screen at the end of the run.
  const ScreenModel& finalScreen() const { return console_.screen(); }

 private:
  class SnapshotKeyboard;
  class ReadOnlyFileSystem;

  VirtualClock clock_;
  ScriptKeyboard script_{clock_};
  std::unique_ptr<SnapshotKeyboard> keyboard_;
  NullDisplay display_;
  Console console_;
  PosixFileSystem posixFs_;
  std::unique_ptr<FileSystem> readOnlyFs_;
  BuiltinInterpreter interpreter_;
};

}  // namespace quarvo::testing
