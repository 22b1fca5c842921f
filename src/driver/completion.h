#pragma once
// The end of every file: its one message, then on to the next file or the end.

#include <exception>

#include "driver/flow.h"
#include "driver/session.h"

namespace quarvo {

// Closes the image (a failing close makes the outcome an error), prints the
// message of its outcome, resets it, and asks whether to go on when the
// walk has more. Returns kFile, kDirectory or kEnd.
Next completeFile(Session& session);

// Turns a failure into the file's outcome: 64 and 76 as they are, any
// other 255. Returns kComplete.
Next errorTrap(Session& session, const FsError& error);

// The prompt between files: true when the user quits (Esc or Q). With
// subcommand W it waits for a key as long as it takes; otherwise for 1 to 2
// seconds on the clock, midnight or not. Any other key, or the end of the
// input, goes on.
bool askToContinue(Session& session);

// Light grey on black, cleared, bright white on black, the title.
void resetScreen(Session& session);

}  // namespace quarvo
