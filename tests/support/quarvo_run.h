#pragma once
// Runs the whole program in-process, as a user would: a command line and keys
// in, the 80x25 screen (with colours) and the files of a temporary directory
// (or of a MemoryFileSystem) out.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "support/bytes.h"
#include "support/image_builder.h"
#include "support/program_rig.h"

namespace quarvo::testing {

// A temporary directory that removes itself.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const Bytes& bytes) const;
  void writeText(const std::string& name, const std::string& text) const;
  Bytes read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names in the directory (not recursive), sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// One run of the program in `directory` (its current directory), or on a
// file system the test brings.
class QuarvoRun {
 public:
  struct Options {
    // Host directories for the drive letters ('C' -> a directory); a drive
    // without one stands for the host root.
    std::map<char, std::string> driveRoots;
    // Carries out the interpreter's commands instead of the built-in one
    // (it must outlive the run); the commands are recorded either way.
    CommandInterpreter* interpreter = nullptr;
  };

  explicit QuarvoRun(const std::filesystem::path& directory);
  QuarvoRun(const std::filesystem::path& directory, Options options);
  // On `fs` (a MemoryFileSystem, say), which must outlive the run; it is
  // the host file system then. Drive roots in the options mean nothing here.
  explicit QuarvoRun(FileSystem& fs);
  QuarvoRun(FileSystem& fs, Options options);

  // Keys to press, in order, before the run starts (see ScriptKeyboard).
  ScriptKeyboard& keys() { return rig_.keys; }
  VirtualClock& clock() { return rig_.clock; }

  // The file system of the temporary directory (or the one brought).
  FileSystem& hostFileSystem() { return rig_.hostFileSystem(); }
  // Runs the program, and its built-in command interpreter (unless the
  // options brought another one), on `fs` instead: a decorator around
  // hostFileSystem(), say. `fs` must outlive the run.
  void useFileSystem(FileSystem& fs);

  // The game database the run reads (an NstDatabase.xml at a host path);
  // without one the run has none.
  void useDatabase(std::string path) { rig_.databasePath = std::move(path); }
  // The fix's log (a program path) instead of quarvo-fix.log in the current directory.
  void useFixLog(std::string path) { rig_.fixLogPath = std::move(path); }
  // The progress line of a long run goes here; `line` must outlive the run.
  void showProgressOn(ProgressLine& line) { rig_.progress = &line; }

  // Runs the program with these arguments; returns the exit status.
  int run(const std::vector<std::string>& arguments);

  const ScreenModel& screen() const { return rig_.console.screen(); }
  // The screen as UTF-8 text, one line per row, trailing blank rows dropped.
  std::string screenText() const { return rig_.console.screen().text(); }
  std::string row(int oneBasedRow) const { return rig_.row(oneBasedRow); }
  // Colour of a cell, 1-based: foreground and background.
  int foreground(int row, int col) const;
  int background(int row, int col) const;
  // Everything printed over the whole run, as a transcript (rows that
  // scrolled off or were cleared away included), one line per row.
  // Standard output carries the listing's rows too: they are in it where
  // they came.
  const std::string& transcript() const { return transcript_; }
  // The bytes the run wrote to standard output beside the screen (the
  // listing's rows), and to standard error (the listing's messages).
  const std::string& output() const { return rig_.streams.output; }
  const std::string& errors() const { return rig_.streams.errors; }
  const std::vector<std::string>& commands() const { return rig_.commands(); }
  // The screen each time the program was about to wait for a key or to look
  // for one, in order (what the user saw at that moment).
  const std::vector<ScreenModel>& keyWaitScreens() const { return keyWaitScreens_; }

 private:
  class TranscriptRecorder;

  QuarvoRun(ProgramRig::Files files, Options options);

  std::string transcript_;
  std::vector<ScreenModel> keyWaitScreens_;
  std::unique_ptr<Display> recorder_;
  ProgramRig rig_;
};

// Bytes of a NES 2.0 image: the header's bytes 4-15 as given, then a
// trainer when byte 6 asks for one, PRG and CHR data of the sizes the bytes
// give (a pattern that differs from page to page), then `following`.
struct Nes2Shape {
  // The 12-bit size fields: a page count, or from 0xF00 on the exponent
  // form, whose low byte EEEEEEMM gives 2^E * (2 * MM + 1) bytes.
  int prg = 1;
  int chr = 1;
  int mapper = 0;                // 12 bits: byte 6 high nibble, byte 7 high nibble, byte 8 low nibble
  int submapper = 0;             // byte 8 high nibble
  std::uint8_t byte6Flags = 0;   // mirroring, battery, trainer, four-screen bits
  int console = 0;               // byte 7 bits 0-1
  std::uint8_t byte10 = 0;       // PRG-RAM and PRG-NVRAM shift counts
  std::uint8_t byte11 = 0;       // CHR-RAM and CHR-NVRAM
  std::uint8_t byte12 = 0;       // timing
  std::uint8_t byte13 = 0;       // Vs. PPU and hardware, or the extended console type
  std::uint8_t byte14 = 0;       // misc ROM count
  std::uint8_t byte15 = 0;       // expansion device
  Bytes following;               // after CHR: misc ROMs, INST-ROM and PROM, a footer
};
// The bytes of an area whose size field is `field`, with pages of `pageSize`.
std::size_t nes2AreaBytes(int field, std::size_t pageSize);
Bytes makeNes2Image(const Nes2Shape& shape);
// The 16 header bytes alone.
Bytes nes2Header(const Nes2Shape& shape);

}  // namespace quarvo::testing
