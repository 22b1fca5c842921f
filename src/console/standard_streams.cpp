/*
 * Hands bytes to descriptors 1 and 2 and turns a closed pipe into the program's end.
 */
#include "console/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/output_sink.h"
#include "console/terminal_restore.h"

namespace quarvo {
namespace {

void send(int fd, std::string_view bytes) {
  // With SIGPIPE at its default action, the signal ends the program before EPIPE can be seen.
  if (!writeAll(fd, bytes) && errno == EPIPE) endAsSignalled(SIGPIPE);
}

}  // namespace

void ProcessStreams::out(std::string_view bytes) { send(STDOUT_FILENO, bytes); }

void ProcessStreams::err(std::string_view bytes) { send(STDERR_FILENO, bytes); }

}  // namespace quarvo
