// Quarvo: checks, repairs, splits and joins iNES ROM images.

#include <string>
#include <vector>

#include "console/system_console.h"
#include "driver/program.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"

int main(int argc, char** argv) {
  using namespace quarvo;
  auto systemConsole = makeSystemConsole();
  PosixFileSystem fs(PosixFileSystem::optionsFromEnvironment());
  BuiltinInterpreter interpreter(fs);
  Session session(systemConsole->console(), fs, interpreter);
  return runProgram(session, std::vector<std::string>(argv + 1, argv + argc));
}
