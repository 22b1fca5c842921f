#pragma once
// The program-wide state of one run, handed to every command: the platform
// services, the command switch, the current file's name, its outcome, the
// decoded header, the open image and the state of the wildcard walk.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "driver/listing_reader.h"
#include "host/command_interpreter.h"
#include "host/file_system.h"
#include "image/ines_header.h"
#include "image/rom_image.h"

namespace quarvo {

// Outcomes of one file.
namespace result {
constexpr std::int16_t kOk = 0;
constexpr std::int16_t kShowUsage = 1;
constexpr std::int16_t kNoValidHeader = 2;
constexpr std::int16_t kFileNotFound = 53;
constexpr std::int16_t kBadFileName = 64;
constexpr std::int16_t kPathNotFound = 76;
constexpr std::int16_t kImageCreated = 128;
constexpr std::int16_t kAborted = 254;
constexpr std::int16_t kAbortedAbnormally = 255;
}  // namespace result

// State of the wildcard walk (the listing files stay open between files).
struct WalkState {
  std::string fileNamePattern;
  int directoriesLeft = 0;
  int filesLeft = 0;
  std::unique_ptr<ListingReader> directoryListing;
  std::unique_ptr<ListingReader> fileListing;
};

struct Session {
  Session(Console& console, FileSystem& fs, CommandInterpreter& interpreter)
      : console(console), fs(fs), interpreter(interpreter) {}

  Console& console;
  FileSystem& fs;
  CommandInterpreter& interpreter;

  std::string commandSwitch;  // upper case, without its "-" or "/"
  std::string directoryPart;  // "", a drive "C:", or a path ending in a backslash
  std::string fileNamePart;
  std::string listedName;  // the walk's listing line behind fileNamePart, or ""
  std::int16_t resultCode = result::kOk;
  InesHeader header;
  std::unique_ptr<RomImage> image;
  WalkState walk;

  // What the exit status is made of: the worst outcome seen.
  bool usageShown = false;
  bool anyFileFailed = false;

  char commandLetter() const { return commandSwitch.empty() ? '\0' : commandSwitch[0]; }
  // True when any of the letters occurs in the switch from its second character on.
  bool anySubcommand(std::string_view letters) const {
    return commandSwitch.size() > 1 &&
           commandSwitch.find_first_of(letters, 1) != std::string::npos;
  }
  std::string currentPath() const { return directoryPart + fileNamePart; }
  // The current file as it is found on disk: in a walk the listed name, whose
  // case tells apart names that differ only in case; else currentPath().
  std::string imagePath() const { return directoryPart + (listedName.empty() ? fileNamePart : listedName); }
  // A file in the current file's directory.
  std::string pathInDirectory(std::string_view name) const { return directoryPart + std::string(name); }

  // Opens the current file as the image.
  void openCurrentImage() { image = openImage(fs, imagePath()); }
  // Decodes the open image's header into `header`.
  void readHeader() { header = image->readHeader(); }
  void closeImage() {
    if (image) {
      auto closing = std::move(image);
      closing->close();
    }
  }
};

// Ends the current file early with an outcome (a command that stops itself).
class StopFile {
 public:
  explicit StopFile(std::int16_t code) : code_(code) {}
  std::int16_t code() const { return code_; }

 private:
  std::int16_t code_;
};

}  // namespace quarvo
