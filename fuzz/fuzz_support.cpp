/*
 * Gives a fuzz target a temporary directory of its own, runs the program there in-process and
 * checks what the run left behind. A target writes its input into a ScratchDirectory, passes the
 * path to runProgramIn, then has requireNoWorkingFileLeft look through the names. That check must
 * come while the ScratchDirectory is alive, since its destructor removes the tree.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "console/standard_streams.h"
#include "console/virtual_clock.h"
#include "driver/program.h"
#include "driver/session.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"

namespace quarvo::fuzz {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarvo-fuzz-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in place, so pattern holds the real path only
  // after this call.
  if (!::mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // A file system error lands in the error_code and is not thrown: an exception leaving a
  // destructor would end the process.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<std::string> ScratchDirectory::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
    names.push_back(std::filesystem::relative(entry.path(), path_).string());
  }
  return names;
}

int runProgramIn(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                 const std::string& keys) {
  VirtualClock clock;
  ScriptKeyboard keyboard(clock);
  keyboard.type(keys);
  NullDisplay display;
  Console console(display, keyboard, clock);
  PosixFileSystem fs(PosixFileSystem::Options{directory.string(), {}});
  BuiltinInterpreter interpreter(fs);
  CapturedStreams streams;  // the listing's rows and messages stay in memory
  Session session(console, fs, interpreter, streams);
  return runProgram(session, arguments);
}

void requireNoWorkingFileLeft(const ScratchDirectory& directory) {
  // Names are paths relative to the scratch directory, so a file inside a marked directory counts
  // too.
  for (const std::string& name : directory.names()) {
    // The listings, the rebuilt image, the backup's second name, the copy's file.
    if (name.find("~QUARV") != std::string::npos) {
      std::fprintf(stderr, "working file left behind: %s\n", name.c_str());
      std::abort();
    }
  }
}

}  // namespace quarvo::fuzz
