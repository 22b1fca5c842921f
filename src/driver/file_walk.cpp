#include "driver/file_walk.h"

#include <array>

namespace quarvo {
namespace {

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Reads one line: up to its CR, skipping the LF after it.
std::string readLine(File& file, std::uint64_t& offset) {
  std::string line;
  std::array<char, 256> chunk{};
  while (true) {
    const std::size_t got = file.readAt(offset, chunk.data(), chunk.size());
    if (got == 0) return line;
    for (std::size_t i = 0; i < got; ++i) {
      if (chunk[i] == '\r') {
        offset += i + 1;
        char next = 0;
        if (file.readAt(offset, &next, 1) == 1 && next == '\n') ++offset;
        return line;
      }
      line.push_back(chunk[i]);
    }
    offset += got;
  }
}

int countLines(File& file) {
  int lines = 0;
  std::uint64_t offset = 0;
  const std::uint64_t length = file.length();
  while (offset < length) {
    readLine(file, offset);
    ++lines;
  }
  return lines;
}

// Runs a listing command and opens its output. Returns nothing (the listing
// deleted) when it is empty; otherwise sets `count` to its lines.
std::unique_ptr<File> makeListing(Session& session, Command command, const std::string& name, int& count) {
  session.interpreter.run(command);
  auto listing = session.fs.openForReading(name);
  if (listing->length() == 0) {
    listing->close();
    session.fs.remove(name);
    return nullptr;
  }
  count = countLines(*listing);
  return listing;
}

void dropListing(Session& session, std::unique_ptr<File>& listing, const char* name) {
  if (!listing) return;
  listing->close();
  listing.reset();
  session.fs.remove(name);
}

// "C:\ROMS\A?" -> parent "C:\ROMS", pattern "A?"; "\A?" -> "\", "A?".
DirectoryListingCommand directoryListingParts(const std::string& directory) {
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
  walk.fileNamePattern = session.fileNamePart;
  walk.directoriesLeft = 0;
  if (hasWildcard(session.directoryPart)) {
    const std::string directory = session.directoryPart.substr(0, session.directoryPart.size() - 1);
    Command command{"DIR " + directory + "/AD/ON/B/S>" + kDirectoryListingName,
                    directoryListingParts(directory)};
    walk.directoryListing = makeListing(session, command, kDirectoryListingName, walk.directoriesLeft);
    walk.directoryListingOffset = 0;
    if (!walk.directoryListing) {
      session.resultCode = result::kPathNotFound;
      return Next::kComplete;
    }
  }
  return Next::kDirectory;
}

Next nextDirectory(Session& session) {
  WalkState& walk = session.walk;
  if (walk.directoriesLeft > 0) {
    session.directoryPart = readLine(*walk.directoryListing, walk.directoryListingOffset) + "\\";
    if (--walk.directoriesLeft == 0) dropListing(session, walk.directoryListing, kDirectoryListingName);
  }
  walk.filesLeft = 0;
  if (hasWildcard(walk.fileNamePattern)) {
    Command command{"DIR " + session.directoryPart + walk.fileNamePattern + "/ON/B>" + kFileListingName,
                    FileListingCommand{session.directoryPart, walk.fileNamePattern, kFileListingName}};
    walk.fileListing = makeListing(session, command, kFileListingName, walk.filesLeft);
    walk.fileListingOffset = 0;
    if (!walk.fileListing) return walk.directoriesLeft > 0 ? Next::kDirectory : Next::kComplete;
  }
  return Next::kFile;
}

void nextFile(Session& session) {
  WalkState& walk = session.walk;
  if (walk.filesLeft > 0) {
    std::string name = readLine(*walk.fileListing, walk.fileListingOffset);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    session.fileNamePart = name;
    if (--walk.filesLeft == 0) dropListing(session, walk.fileListing, kFileListingName);
  } else {
    session.fileNamePart = walk.fileNamePattern;
  }
}

void abandonWalk(Session& session) {
  WalkState& walk = session.walk;
  dropListing(session, walk.fileListing, kFileListingName);
  dropListing(session, walk.directoryListing, kDirectoryListingName);
  walk.filesLeft = walk.directoriesLeft = 0;
}

}  // namespace quarvo
