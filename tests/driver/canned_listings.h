#pragma once
// A command interpreter for walks: it answers the two listing commands from
// fixed lists, written as CR LF lines into the run's current directory, so
// that a walk can be driven without the real directory listing.

#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "host/command_interpreter.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

class CannedListings final : public CommandInterpreter {
 public:
  explicit CannedListings(const TempDir& dir) : dir_(dir) {}

  std::vector<std::string> directories;                       // a directory listing
  std::map<std::string, std::vector<std::string>> namesByDirectory;  // "" = current directory
  bool failFileListings = false;

  void run(const Command& command) override {
    if (const auto* list = std::get_if<DirectoryListingCommand>(&command.parts)) {
      write(list->output, directories);
    } else if (const auto* list = std::get_if<FileListingCommand>(&command.parts)) {
      if (failFileListings) throw FsError(FsErrorClass::kOther, "listing failed");
      write(list->output, namesByDirectory[list->directory]);
    } else {
      throw FsError(FsErrorClass::kOther, "not a listing");
    }
  }

 private:
  void write(const std::string& output, const std::vector<std::string>& lines) const {
    std::ofstream out(dir_ / output, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << "\r\n";
  }

  const TempDir& dir_;
};

}  // namespace quarvo::testing
