#pragma once
// The whole run of one command line.

#include <string>
#include <vector>

#include "driver/session.h"

namespace quarvo {

// Runs the program for its arguments (each one token, see commandTokens) and
// returns the exit status: 0 when every file ended well, 2 when the run ended
// in the usage pages, 1 otherwise.
int runProgram(Session& session, const std::vector<std::string>& arguments);

}  // namespace quarvo
