#pragma once
// One file of the run: the existence and signature tests, then the command.

#include "driver/session.h"

namespace quarvo {

// Runs the command for the current file and returns its outcome. Throws
// FsError for the caller's completion.
Outcome dispatchFile(Session& session);

}  // namespace quarvo
