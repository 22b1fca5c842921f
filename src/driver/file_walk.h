#pragma once
// The wildcard walk: the command interpreter lists the matching directories
// (WorkingFile::kDirectoryListing) and the matching names of each
// (WorkingFile::kFileListing) in the current directory; the walk takes them
// one line at a time. A current directory that takes no new file (a
// read-only share) has the listings made in the file system's scratch
// directory instead, by the same commands.

#include "driver/flow.h"
#include "driver/session.h"

namespace quarvo {

// Starts the walk after the path split. kComplete (outcome 76) when a
// wildcard directory matches nothing; otherwise kDirectory.
Next walkFiles(Session& session);

// Takes the next directory, if any, and lists its files. kFile when there is a
// file to take, kDirectory when this directory had none but more are left,
// kComplete when the last one had none.
Next nextDirectory(Session& session);

// Takes the next name, if any, into fileNamePart (upper case).
void nextFile(Session& session);

// The user quit: closes and deletes whatever listing is left.
void abandonWalk(Session& session);

}  // namespace quarvo
