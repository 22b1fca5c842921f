#pragma once
// Helpers for the header editor's tests: keys written as words and small
// images. The runs themselves are QuarvoRun's, which keeps the screen as it
// stood at each key.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/script_keyboard.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

// Presses the keys of a blank-separated script: the names Up, Down, Left,
// Right, Enter, KeypadEnter, Esc, Backspace, Tab, Space, Ctrl+S, or a single
// character typed on its key ("s", "S", "7"). Returns how many keys it pressed.
std::size_t pressKeys(ScriptKeyboard& keyboard, std::string_view script);

// An image whose header holds these bytes 4-7, "JUNK" and 1-4 in bytes 8-15,
// followed by `dataBytes` bytes of a pattern (0 gives a bare 16-byte header).
Bytes imageWithHeader(std::array<std::uint8_t, 4> bytes4to7, std::size_t dataBytes);

}  // namespace quarvo::testing
