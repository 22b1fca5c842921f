#include "driver/file_walk.h"

#include <exception>
#include <functional>
#include <utility>

#include "base/text.h"

namespace quarvo {
namespace {

// One of the two listings: its kind of working file, and where the walk
// keeps its reader, its path and the guard that has a signal ending the
// program (Ctrl-C at the prompt between files) delete it.
struct Listing {
  WorkingFile kind;
  std::unique_ptr<ListingReader> WalkState::*reader;
  std::string WalkState::*path;
  std::optional<WorkingFileGuard> WalkState::*guard;
};

constexpr Listing kDirectoryListing{WorkingFile::kDirectoryListing, &WalkState::directoryListing,
                                    &WalkState::directoryListingPath, &WalkState::directoryListingGuard};
constexpr Listing kFileListing{WorkingFile::kFileListing, &WalkState::fileListing, &WalkState::fileListingPath,
                               &WalkState::fileListingGuard};

// Deletes a listing whatever state it is in; the file may not be there at all.
void removeListing(Session& session, const Listing& listing) {
  (session.walk.*listing.guard).reset();
  try {
    const std::string& path = session.walk.*listing.path;
    if (session.fs.stat(path).kind != FileInfo::Kind::kMissing) session.fs.remove(path);
  } catch (const FsError&) {
    // The failure that brought us here is the one to report.
  }
}

// A listing command for the output path given.
using ListingCommand = std::function<Command(const std::string& output)>;

// Runs a listing command into the listing's place and opens its output.
// Returns nothing (the listing deleted) when it is empty; otherwise sets
// `count` to its lines. When the command or the reading fails, no listing
// is left behind.
std::unique_ptr<ListingReader> runListing(Session& session, const ListingCommand& command, const Listing& listing,
                                          int& count) {
  const std::string path = workingFilePath(listing.kind, session.walk.listingDirectory);
  session.walk.*listing.path = path;
  try {
    (session.walk.*listing.guard).emplace(session.fs, listing.kind, session.walk.listingDirectory);
    session.interpreter.run(command(path));
    auto file = session.fs.openForReading(path);
    if (file->length() == 0) {
      file->close();
      removeListing(session, listing);
      return nullptr;
    }
    auto reader = std::make_unique<ListingReader>(std::move(file));
    count = reader->countLines();
    return reader;
  } catch (...) {
    removeListing(session, listing);
    throw;
  }
}

// After a listing failed in the current directory: true when the directory
// takes no new file there (a read-only directory, or a stale listing that
// cannot be removed) and the listings now go to the scratch directory. A
// directory that takes the file had another failure, which stands.
bool moveListingsToScratch(Session& session, const Listing& listing) {
  WalkState& walk = session.walk;
  if (!walk.listingDirectory.empty()) return false;
  try {
    // The probe is a working file like the listing it stands for.
    const WorkingFileGuard probeName(session.fs, listing.kind, "");
    std::unique_ptr<File> probe;
    try {
      probe = session.fs.createExclusive(probeName.path());
    } catch (const FsError& error) {
      const bool taken = session.fs.stat(probeName.path()).kind != FileInfo::Kind::kMissing;
      if (error.errorClass() != FsErrorClass::kAccess && !taken) return false;
      const auto scratch = session.fs.scratchDirectory();
      if (!scratch) return false;
      walk.listingDirectory = *scratch;
      return true;
    }
    try {
      probe->close();
    } catch (const FsError&) {
    }
    session.fs.remove(probeName.path());
  } catch (const FsError&) {
    // The listing's own failure is the one to report.
  }
  return false;
}

// Makes a listing: in the current directory, else (when that takes none)
// in the scratch directory, with the same command.
std::unique_ptr<ListingReader> makeListing(Session& session, const ListingCommand& command, const Listing& listing,
                                           int& count) {
  try {
    return runListing(session, command, listing, count);
  } catch (const FsError&) {
    if (!moveListingsToScratch(session, listing)) throw;
  }
  return runListing(session, command, listing, count);
}

void dropListing(Session& session, const Listing& listing) {
  auto& reader = session.walk.*listing.reader;
  if (!reader) return;
  reader->close();
  reader.reset();
  session.fs.remove(session.walk.*listing.path);
  (session.walk.*listing.guard).reset();
}

// Takes the next line of a listing. A listing that cannot be read is given up
// (closed, deleted, nothing left in it) before the failure goes on, so the
// walk cannot come back to it.
std::string takeLine(Session& session, const Listing& listing, int& left) {
  auto& reader = session.walk.*listing.reader;
  try {
    std::string line = reader->nextLine();
    if (--left == 0) dropListing(session, listing);
    return line;
  } catch (...) {
    left = 0;
    reader.reset();
    removeListing(session, listing);
    throw;
  }
}

// The directory part of the command line, without its trailing backslash,
// as the parent to search and the last component that holds the wildcard:
// "C:\ROMS\A?\" -> "C:\ROMS", "A?"; "\A?\" -> "\", "A?"; "A?\" -> "", "A?";
// the listing goes to `output`.
DirectoryListingCommand directoryListingParts(const std::string& directoryPart, const std::string& output) {
  if (directoryPart.empty() || directoryPart.back() != '\\') {
    // A wildcard in the drive letter ("?:"): no directory has such a name.
    return {"", directoryPart, output};
  }
  const std::string directory = directoryPart.substr(0, directoryPart.size() - 1);
  const std::size_t slash = directory.find_last_of('\\');
  if (slash == std::string::npos) {
    const bool drive = directory.size() >= 2 && directory[1] == ':';
    return {drive ? directory.substr(0, 2) : "", directory.substr(drive ? 2 : 0), output};
  }
  const bool rootOnly = slash == 0 || (slash == 2 && directory[1] == ':');
  return {directory.substr(0, rootOnly ? slash + 1 : slash), directory.substr(slash + 1), output};
}

}  // namespace

Next walkFiles(Session& session) {
  WalkState& walk = session.walk;
  const std::string& directoryPart = session.file.directoryPart;
  walk.fileNamePattern = session.file.fileNamePart;
  walk.directoriesLeft = 0;
  walk.filesTaken = 0;
  if (hasWildcard(directoryPart)) {
    const std::string directory = directoryPart.substr(0, directoryPart.size() - 1);
    const ListingCommand command = [&](const std::string& output) {
      return Command{"DIR " + directory + "/AD/ON/B/S>" + output, directoryListingParts(directoryPart, output)};
    };
    walk.directoryListing = makeListing(session, command, kDirectoryListing, walk.directoriesLeft);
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
    directoryPart = takeLine(session, kDirectoryListing, walk.directoriesLeft) + "\\";
  }
  walk.filesLeft = 0;
  if (hasWildcard(walk.fileNamePattern)) {
    const ListingCommand command = [&](const std::string& output) {
      return Command{"DIR " + directoryPart + walk.fileNamePattern + "/ON/B>" + output,
                     FileListingCommand{directoryPart, walk.fileNamePattern, output}};
    };
    walk.fileListing = makeListing(session, command, kFileListing, walk.filesLeft);
    if (!walk.fileListing) {
      if (walk.directoriesLeft > 0) return Next::kDirectory;
      // Lines for a script tell it that the wildcard matched nothing at all.
      if (session.options.printsLines() && walk.filesTaken == 0) {
        session.outcome = result::kFileNotFound;
        return Next::kComplete;
      }
      // The walk is done. Another path goes on at once, as another
      // directory would; the last one ends the run.
      return session.pathsLeft() ? Next::kPath : Next::kComplete;
    }
  }
  return Next::kFile;
}

void nextFile(Session& session) {
  WalkState& walk = session.walk;
  CurrentFile& file = session.file;
  ++walk.filesTaken;
  if (walk.filesLeft > 0) {
    file.listedName = takeLine(session, kFileListing, walk.filesLeft);
    file.fileNamePart = asciiUpperCased(file.listedName);
    file.typedName.clear();
  } else {
    file.listedName.clear();
    file.fileNamePart = walk.fileNamePattern;
    file.typedName = walk.typedName;
  }
}

void abandonWalk(Session& session) {
  WalkState& walk = session.walk;
  walk.filesLeft = walk.directoriesLeft = 0;
  // Both listings go even when the first cannot; the first failure is reported.
  std::exception_ptr failure;
  for (const Listing* listing : {&kFileListing, &kDirectoryListing}) {
    try {
      dropListing(session, *listing);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quarvo
