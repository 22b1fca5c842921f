#pragma once
// The command interpreter, carried out by the program itself: no system shell
// ever sees a name.

#include "host/command_interpreter.h"
#include "host/file_system.h"

namespace quarvo {

class BuiltinInterpreter final : public CommandInterpreter {
 public:
  explicit BuiltinInterpreter(FileSystem& fs) : fs_(fs) {}
  void run(const Command& command) override;

 private:
  FileSystem& fs_;
};

// The commands, one file each.
void listDirectories(FileSystem& fs, const DirectoryListingCommand& command);
void listFiles(FileSystem& fs, const FileListingCommand& command);
void copyBinary(FileSystem& fs, const BinaryCopyCommand& command);

}  // namespace quarvo
