#pragma once
// Host names that the file system kept as their raw bytes (UTF-8 with
// characters that CP437 lacks, or no UTF-8 at all), noted so that the
// screen can show them as the host's characters (console/host_text.h).
// Only where the bytes came from can tell such a name from a CP437 text.
// The notes are process-wide, as the host's names are.

#include <string_view>

namespace quarvo {

// Notes a name that the host file system kept as its raw bytes: each run of
// bytes from 0x80 up that it holds.
void noteHostName(std::string_view hostName);
// Forgets every note.
void forgetHostNames();

// True when some name was noted.
bool anyHostNames();
// True when this run of bytes from 0x80 up is one that a noted name holds.
bool isHostNameRun(std::string_view run);

}  // namespace quarvo
