#pragma once
// The pause between two screens of output: between two files, and between
// the two pages of a screen that does not fit one.

#include "console/console.h"

namespace quarvo {

// What comes after the pause.
enum class AfterPause { kNextFile, kNextPage };

// Shows the line that says how to go on, then waits: with `waitForKey`
// (subcommand W) for a key as long as it takes, otherwise for 1 to 2 seconds
// on the clock, midnight or not. True when the user quits (Esc or Q); any
// other key, the end of the window or the end of the input goes on.
bool continueWindow(Console& console, bool waitForKey, AfterPause after);

}  // namespace quarvo
