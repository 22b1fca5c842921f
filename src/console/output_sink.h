#pragma once
// Writing to a file descriptor that shows the screen (a terminal, a pipe, a log).

#include <string_view>

namespace quarvo {

// Writes all of bytes to fd, going on after interruptions, partial writes and
// a full non-blocking descriptor. Returns false when the descriptor refuses
// the bytes (a closed pipe, a full disk); what was not written is dropped.
bool writeAll(int fd, std::string_view bytes);

}  // namespace quarvo
