#pragma once
// What a command works with for one file: the file system, the file (its
// names, header and open image), the switch's options, questions, the
// game database when the run has one, and the standard streams; and what it
// returns (ui/outcome.h).

#include "console/standard_streams.h"
#include "gamedb/database_set.h"
#include "host/file_system.h"
#include "image/current_file.h"
#include "ui/dialog.h"
#include "ui/outcome.h"
#include "ui/switch_options.h"

namespace quarvo {

struct CommandContext {
  FileSystem& fs;
  CurrentFile& file;
  const SwitchOptions& options;
  const Dialog& dialog;
  const DatabaseSet* database;  // none: no database could be read
  // Standard output and error, for what scripts read (the listing).
  StandardStreams& streams;

  Console& console() const { return dialog.console(); }
};

}  // namespace quarvo
