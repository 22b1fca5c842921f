#pragma once
// The command interpreter: DIR listings and COPY /B concatenation. A command
// comes as its exact text (for the record) together with its parts, so that
// names holding blanks, "+" or ">" are never recovered by parsing the text.

#include <string>
#include <variant>
#include <vector>

#include "host/fs_error.h"

namespace quarvo {

// DIR <directory>/AD/ON/B/S><output>: every directory below `parent` (and in
// it) whose name matches `pattern`, as full paths, into `output`.
struct DirectoryListingCommand {
  std::string parent;   // the directory to search, "" for the current one
  std::string pattern;  // the last component, holding the wildcard
  std::string output;   // listing file: in the current directory, or where the walk keeps its listings
};

// DIR <directory><pattern>/ON/B><output>: the bare names in one directory.
struct FileListingCommand {
  std::string directory;  // with its trailing backslash, or ""
  std::string pattern;
  std::string output;
};

// COPY /B <source>+<source>... <destination> > NUL
struct BinaryCopyCommand {
  std::vector<std::string> sources;
  std::string destination;
};

struct Command {
  std::string text;
  std::variant<DirectoryListingCommand, FileListingCommand, BinaryCopyCommand> parts;
};

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Carries the command out and waits for it. Throws FsError when it fails.
  virtual void run(const Command& command) = 0;
};

}  // namespace quarvo
