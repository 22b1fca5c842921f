#pragma once
// One file of the run: the existence and signature tests, then the command.

#include "driver/session.h"

namespace quarvo {

// Runs the command for directoryPart + fileNamePart and leaves its outcome in
// session.resultCode. Throws FsError (or StopFile) for the caller's completion.
void dispatchFile(Session& session);

// "Edit this header?" and, on "y", the editor.
void offerHeaderEdit(Session& session);

}  // namespace quarvo
