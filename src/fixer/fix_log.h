#pragma once
// The lines of a fix: the line a run prints for each image it fixed, and the
// log that keeps them (quarvo-fix.log), one line a fixed image, so that an
// undo can put each old header back. A line of the log is the date and time
// of the fix, then the very line the run printed, the path in the host's
// characters:
//
//   2024-05-04 13:22:10 fixed roms/Game.nes: 4E45531A...0000 -> 4E45531A...0100, cut 16384 bytes
//
// After the path come the old and the new 16 header bytes (32 hex digits
// each), then what else changed, each after ", ": "cut N bytes" (the file
// lost its last N bytes), "header added" (a headerless dump got the new
// header in front of its data; the old "header" is then its first 16
// bytes), "no backup" (the file was written anew and the old one kept under
// no backup name). A path shows "/" between its folders and a control
// character as \xHH.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "host/file_system.h"
#include "image/ines_header.h"

namespace quarvo {

// The log of a run that names no other: in the current directory.
inline constexpr const char* kFixLogName = "quarvo-fix.log";
// The environment variable that names another (a host path).
inline constexpr const char* kFixLogVariable = "QUARVO_LOG";

// A fixed image, as its line tells it.
struct FixRecord {
  std::string path;  // a program path, as the file system takes it
  HeaderBytes oldHeader{};
  HeaderBytes newHeader{};
  std::uint64_t cutBytes = 0;
  bool headerAdded = false;
  bool backup = true;  // a file written anew left the old one under the backup name

  bool rebuilt() const { return headerAdded || cutBytes > 0; }
  bool operator==(const FixRecord&) const = default;
};

// The line a run prints: "fixed PATH: OLD -> NEW[, ...]" with the path as shownPath gives it.
std::string fixedLine(const FixRecord& record);

// The log's line for a fix at `when`, without its line end.
std::string fixLogLine(const LocalTime& when, const FixRecord& record);

struct FixLogEntry {
  LocalTime when;
  FixRecord record;
};
// A line of the log read back (its line end already gone); nothing when it is no fix line.
std::optional<FixLogEntry> parseFixLogLine(std::string_view line);

// A program path as the lines and the log show it: "/" between folders,
// every control character (and DEL) and every byte of a name behind its mark
// (base/program_name.h) as \xHH, every other byte as it is (a name keeps
// the host's bytes).
std::string shownPath(std::string_view programPath);
std::string hostPathText(std::string_view programPath);
// A path as the log or the environment gives it, as the program path it
// stands for: \xHH taken back (behind its mark when a path would read the
// byte otherwise), "/" as the program's separator.
std::string programPathFromHost(std::string_view hostText);

// The log, appended to a line at a time, each line on the disk before
// append returns. Opened (and made when missing) on the first line.
class FixLog {
 public:
  // `fs` must outlive it; `path` is a program path.
  FixLog(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~FixLog();
  FixLog(const FixLog&) = delete;
  FixLog& operator=(const FixLog&) = delete;

  const std::string& path() const { return path_; }
  // Appends the line and its line end; flush() puts them on the disk.
  // Throws FsError.
  void write(std::string_view line);
  void flush();
  // Both.
  void append(std::string_view line) {
    write(line);
    flush();
  }
  // Closes it; an error of the last writes is thrown.
  void close();

 private:
  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<File> file_;
  std::uint64_t end_ = 0;
};

}  // namespace quarvo
