#include "driver/file_walk.h"

#include <exception>
#include <utility>

#include "base/text.h"

namespace quarvo {
namespace {

// The listings are deleted by a signal that ends the program too (Ctrl-C at
// the prompt between files), each from its own slot.
int interruptSlot(std::string_view name) { return name == kDirectoryListingName ? 0 : 1; }

// Deletes a listing whatever state it is in; the file may not be there at all.
void removeListing(Session& session, const char* name) {
  session.fs.keepOnInterrupt(interruptSlot(name));
  try {
    if (session.fs.stat(name).kind != FileInfo::Kind::kMissing) session.fs.remove(name);
  } catch (const FsError&) {
    // The failure that brought us here is the one to report.
  }
}

// Runs a listing command and opens its output. Returns nothing (the listing
// deleted) when it is empty; otherwise sets `count` to its lines. When the
// command or the reading fails, no listing is left behind.
std::unique_ptr<ListingReader> makeListing(Session& session, const Command& command, const char* name,
                                           int& count) {
  try {
    session.fs.removeOnInterrupt(interruptSlot(name), name);
    session.interpreter.run(command);
    auto file = session.fs.openForReading(name);
    if (file->length() == 0) {
      file->close();
      removeListing(session, name);
      return nullptr;
    }
    auto listing = std::make_unique<ListingReader>(std::move(file));
    count = listing->countLines();
    return listing;
  } catch (...) {
    removeListing(session, name);
    throw;
  }
}

void dropListing(Session& session, std::unique_ptr<ListingReader>& listing, const char* name) {
  if (!listing) return;
  listing->close();
  listing.reset();
  session.fs.remove(name);
  session.fs.keepOnInterrupt(interruptSlot(name));
}

// Takes the next line of a listing. A listing that cannot be read is given up
// (closed, deleted, nothing left in it) before the failure goes on, so the
// walk cannot come back to it.
std::string takeLine(Session& session, std::unique_ptr<ListingReader>& listing, int& left, const char* name) {
  try {
    std::string line = listing->nextLine();
    if (--left == 0) dropListing(session, listing, name);
    return line;
  } catch (...) {
    left = 0;
    listing.reset();
    removeListing(session, name);
    throw;
  }
}

// The directory part of the command line, without its trailing backslash,
// as the parent to search and the last component that holds the wildcard:
// "C:\ROMS\A?\" -> "C:\ROMS", "A?"; "\A?\" -> "\", "A?"; "A?\" -> "", "A?".
DirectoryListingCommand directoryListingParts(const std::string& directoryPart) {
  if (directoryPart.empty() || directoryPart.back() != '\\') {
    // A wildcard in the drive letter ("?:"): no directory has such a name.
    return {"", directoryPart, kDirectoryListingName};
  }
  const std::string directory = directoryPart.substr(0, directoryPart.size() - 1);
  const std::size_t slash = directory.find_last_of('\\');
  if (slash == std::string::npos) {
    const bool drive = directory.size() >= 2 && directory[1] == ':';
    return {drive ? directory.substr(0, 2) : "", directory.substr(drive ? 2 : 0), kDirectoryListingName};
  }
  const bool rootOnly = slash == 0 || (slash == 2 && directory[1] == ':');
  return {directory.substr(0, rootOnly ? slash + 1 : slash), directory.substr(slash + 1), kDirectoryListingName};
}

}  // namespace

Next walkFiles(Session& session) {
  WalkState& walk = session.walk;
  const std::string& directoryPart = session.file.directoryPart;
  walk.fileNamePattern = session.file.fileNamePart;
  walk.directoriesLeft = 0;
  if (hasWildcard(directoryPart)) {
    const std::string directory = directoryPart.substr(0, directoryPart.size() - 1);
    const Command command{"DIR " + directory + "/AD/ON/B/S>" + kDirectoryListingName,
                          directoryListingParts(directoryPart)};
    walk.directoryListing = makeListing(session, command, kDirectoryListingName, walk.directoriesLeft);
    if (!walk.directoryListing) {
      session.outcome = result::kPathNotFound;
      return Next::kComplete;
    }
  }
  return Next::kDirectory;
}

Next nextDirectory(Session& session) {
  WalkState& walk = session.walk;
  std::string& directoryPart = session.file.directoryPart;
  if (walk.directoriesLeft > 0) {
    directoryPart = takeLine(session, walk.directoryListing, walk.directoriesLeft, kDirectoryListingName) + "\\";
  }
  walk.filesLeft = 0;
  if (hasWildcard(walk.fileNamePattern)) {
    const Command command{"DIR " + directoryPart + walk.fileNamePattern + "/ON/B>" + kFileListingName,
                          FileListingCommand{directoryPart, walk.fileNamePattern, kFileListingName}};
    walk.fileListing = makeListing(session, command, kFileListingName, walk.filesLeft);
    if (!walk.fileListing) return walk.directoriesLeft > 0 ? Next::kDirectory : Next::kComplete;
  }
  return Next::kFile;
}

void nextFile(Session& session) {
  WalkState& walk = session.walk;
  CurrentFile& file = session.file;
  if (walk.filesLeft > 0) {
    file.listedName = takeLine(session, walk.fileListing, walk.filesLeft, kFileListingName);
    file.fileNamePart = asciiUpperCased(file.listedName);
  } else {
    file.listedName.clear();
    file.fileNamePart = walk.fileNamePattern;
  }
}

void abandonWalk(Session& session) {
  WalkState& walk = session.walk;
  walk.filesLeft = walk.directoriesLeft = 0;
  // Both listings go even when the first cannot; the first failure is reported.
  std::exception_ptr failure;
  for (auto [listing, name] : {std::pair{&walk.fileListing, kFileListingName},
                               std::pair{&walk.directoryListing, kDirectoryListingName}}) {
    try {
      dropListing(session, *listing, name);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quarvo
