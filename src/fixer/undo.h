#pragma once
// The undo of fixes (-u LOG): the log's lines from the last to the first,
// each image put back as it was where it is still as the fix left it. One
// line per line of the log:
//
//   restored PATH                 the old header is back in place
//   restored PATH: from NAME.BAK  the backup is back under the image's name
//   ok PATH: already as before    the image has its old header already
//   skipped PATH: REASON          gone; changed since; no backup; the backup
//                                 is gone or changed since
//   failed PATH: REASON           it could not be read or written
//
// A line of the log that is no fix line is named and passed over. The lines
// go to standard output, the one about a log that cannot be read to
// standard error.

#include <string>

#include "console/standard_streams.h"
#include "host/file_system.h"

namespace quarvo {

// Undoes the fixes that the log at `logPath` (a program path) names. Returns
// the exit status: 0 when every image is back as it was, 1 when any was
// skipped or failed (or a line could not be read), 2 when the log itself
// cannot be read (a line says why).
int undoFixes(FileSystem& fs, StandardStreams& streams, const std::string& logPath);

}  // namespace quarvo
