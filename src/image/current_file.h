#pragma once
// The file the run is at: its names, its decoded header and the open image.
// It lives from the moment the walk takes a name until its completion.

#include <memory>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "image/rom_image.h"

namespace quarvo {

struct CurrentFile {
  std::string directoryPart;  // "", a drive "C:", or a path ending in a backslash
  std::string fileNamePart;
  std::string listedName;  // the walk's listing line behind fileNamePart, or ""
  // The name as typed, where it names a file of its own beside the
  // upper-cased fileNamePart (a case variant of it), or "".
  std::string typedName;
  InesHeader header;
  std::unique_ptr<RomImage> image;

  std::string currentPath() const { return directoryPart + fileNamePart; }
  // The file as it is found on disk: in a walk the listed name, whose case
  // tells apart names that differ only in case; else the name as typed where
  // it names a file of its own; else currentPath().
  std::string imagePath() const {
    if (!listedName.empty()) return directoryPart + listedName;
    return directoryPart + (typedName.empty() ? fileNamePart : typedName);
  }
  // The name as it is on disk when the walk found it or it was typed so
  // (listedName, else typedName); "" when it is to be looked up.
  const std::string& nameOnDisk() const { return listedName.empty() ? typedName : listedName; }
  // A file in this file's directory.
  std::string pathInDirectory(std::string_view name) const { return directoryPart + std::string(name); }

  // Opens the file as the image.
  void open(FileSystem& fs) { image = openImage(fs, imagePath()); }
  // Decodes the open image's header into `header`.
  void readHeader() { header = image->readHeader(); }
  // Closes the image; an error of its last writes is thrown.
  void close() {
    if (image) {
      auto closing = std::move(image);
      closing->close();
    }
  }
};

}  // namespace quarvo
