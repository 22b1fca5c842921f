/*
 * Takes back logged fixes by reading the whole log into memory and walking it from its end. Each
 * entry is first checked against the image's present first 16 bytes, and an image that matches
 * neither of the recorded headers is left alone. A fix that changed only the header is undone by
 * writing the old one in place, while one that wrote the file anew needs its backup renamed over
 * the image. Each outcome becomes one printed line and counts towards the exit status.
 */
#include "fixer/undo.h"

#include <algorithm>
#include <vector>

#include "base/block_size.h"
#include "base/interrupt_cleanup.h"
#include "base/text.h"
#include "fixer/fix_log.h"
#include "fixer/fixer.h"
#include "host/replacement_file.h"
#include "rebuild/rewriter.h"

namespace quarvo {
namespace {

struct Undone {
  bool good;  // back as it was
  std::string line;
};

// The log's lines, read in blocks; a last line without its line end counts too.
std::vector<std::string> readLines(FileSystem& fs, const std::string& path) {
  auto file = fs.openForReading(path);
  // Starting with one empty line keeps back() valid from the first byte on. "a\nb\n" gives "a",
  // "b" and an empty line, which is dropped at the end; an empty log gives no lines.
  std::vector<std::string> lines(1);
  std::vector<char> block(kBlockSize);
  for (std::uint64_t offset = 0;;) {
    const std::size_t got = file->readAt(offset, block.data(), block.size());
    if (got == 0) break;
    offset += got;
    for (std::size_t i = 0; i < got; ++i) {
      if (block[i] == '\n') {
        lines.emplace_back();
      } else {
        lines.back().push_back(block[i]);
      }
    }
  }
  file->close();
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

HeaderBytes firstBytes(File& file) {
  // A file shorter than a header leaves zeros in the rest, as the recorded old header does.
  HeaderBytes bytes{};
  file.readAt(0, bytes.data(), bytes.size());
  return bytes;
}

// A fix that wrote the file anew: the backup takes the image's name again
// when it is the old file, whole.
Undone restoreBackup(FileSystem& fs, const FixRecord& record, std::uint64_t length) {
  const std::string& path = record.path;
  const std::string directory = directoryOfPath(path);
  const std::string name = path.substr(directory.size());
  const std::string backup = fs.onDiskName(directory + backupNameOf(asciiUpperCased(name)));
  const std::string backupName = backup.substr(directory.size());
  if (!record.backup) return {false, outcomeLine("skipped", path, "no backup was made")};
  if (fs.stat(backup).kind != FileInfo::Kind::kRegular) {
    return {false, outcomeLine("skipped", path, "the backup " + backupName + " is gone")};
  }
  // The old length, worked back from the fixed one: a cut is added, an added header taken off. A
  // fixed image of 40976 bytes with a header added and nothing cut must have a backup of 40960.
  const std::uint64_t expected = length + record.cutBytes - (record.headerAdded ? kHeaderSize : 0);
  auto old = fs.openForReading(backup);
  // Only the length and the first 16 bytes are compared; a change further in would not be noticed.
  const bool same = old->length() == expected && firstBytes(*old) == record.oldHeader;
  old->close();
  if (!same) return {false, outcomeLine("skipped", path, "the backup " + backupName + " changed since")};
  {
    const InterruptsHeld held;
    fs.rename(backup, path);
    fs.syncDirectoryOf(path);
  }
  return {true, outcomeLine("restored", path, "from " + backupName)};
}

Undone undoOne(FileSystem& fs, const FixRecord& record) {
  const std::string& path = record.path;
  if (fs.stat(path).kind != FileInfo::Kind::kRegular) return {false, outcomeLine("skipped", path, "gone")};
  auto file = fs.openForBytes(path);
  const HeaderBytes now = firstBytes(*file);
  const std::uint64_t length = file->length();
  // The new header has to be tested before the old one: a fix that only cut the file leaves the
  // two equal, and the other order would report such an image as already back.
  if (now != record.newHeader) {
    file->close();
    // Already put back, or the fix never reached the disk.
    if (now == record.oldHeader) return {true, outcomeLine("ok", path, "already as before")};
    return {false, outcomeLine("skipped", path, "changed since")};
  }
  if (record.rebuilt()) {
    file->close();
    return restoreBackup(fs, record, length);
  }
  if (!file->writable()) return {false, outcomeLine("failed", path, "read-only")};
  {
    const InterruptsHeld held;
    file->writeAt(0, record.oldHeader.data(), record.oldHeader.size());
    file->sync();
  }
  file->close();
  return {true, outcomeLine("restored", path)};
}

}  // namespace

int undoFixes(FileSystem& fs, StandardStreams& streams, const std::string& logPath) {
  std::vector<std::string> lines;
  try {
    lines = readLines(fs, logPath);
  } catch (const FsError& error) {
    streams.err(outcomeLine("failed", logPath, "the log cannot be read (" + reasonOf(error) + ")") + "\n");
    return 2;
  }
  bool allBack = true;
  // The last change first: an image fixed twice goes back step by step.
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string& line = lines[i];
    if (line.empty() || line.front() == '#') continue;
    const auto entry = parseFixLogLine(line);
    if (!entry) {
      streams.out("skipped line " + std::to_string(i + 1) + " of the log: no fix line\n");
      allBack = false;
      continue;
    }
    Undone undone;
    try {
      undone = undoOne(fs, entry->record);
    } catch (const FsError& error) {
      // An error ends only this entry; the earlier ones in the log still get their turn.
      undone = {false, outcomeLine("failed", entry->record.path, reasonOf(error))};
    }
    streams.out(undone.line + "\n");
    allBack = allBack && undone.good;
  }
  return allBack ? 0 : 1;
}

}  // namespace quarvo
