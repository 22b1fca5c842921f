// Quarvo: checks, repairs, splits and joins iNES ROM images.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/output_sink.h"
#include "console/standard_streams.h"
#include "console/system_console.h"
#include "driver/database_report.h"
#include "driver/information.h"
#include "driver/program.h"
#include "fixer/fix_log.h"
#include "gamedb/database_location.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"

namespace {

// A standard stream that was closed is opened on /dev/null, so that the
// first file the program opens cannot take its number: keys would then be
// read from an image, or the screen written into one.
void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) ::close(opened);  // fd was taken meanwhile; nothing to fill
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quarvo;
  openClosedStandardStreams();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const auto text = informationRequested(arguments)) {
    // Answered on standard output alone: the terminal is never taken over.
    return writeAll(STDOUT_FILENO, *text) ? 0 : 1;
  }
  if (databasesRequested(arguments)) {
    const DatabaseReport report = describeDatabases(openGameDatabases(processEnvironment));
    return writeAll(STDOUT_FILENO, report.text) ? report.status : 1;
  }
  auto systemConsole = makeSystemConsole();
  PosixFileSystem fs(PosixFileSystem::optionsFromEnvironment());
  BuiltinInterpreter interpreter(fs);
  ProcessStreams streams;
  Session session(systemConsole->console(), fs, interpreter, streams);
  session.loadDatabases = [] { return openGameDatabases(processEnvironment); };
  session.progress = &systemConsole->progressLine();
  if (const auto log = processEnvironment(kFixLogVariable); log && !log->empty()) {
    session.fixLogPath = programPathFromHost(*log);
  }
  return runProgram(session, arguments);
}
