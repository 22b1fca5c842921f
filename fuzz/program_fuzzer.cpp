// The whole program in-process on a scratch directory. The input is split at
// its first two NUL bytes into a command tail, a key script and the bytes of
// the image GAME.NES. The command tail cannot leave the scratch directory:
// separators, drives and dots before a separator are taken out of it.

#include <string>
#include <vector>

#include "fuzz_support.h"

using namespace quarvo;

namespace {

std::string confineToScratch(std::string tail) {
  std::string safe;
  for (char c : tail) {
    if (c == '\\' || c == '/' || c == ':' || c == '\r' || c == '\n') continue;
    safe.push_back(c);
  }
  if (safe.size() > 40) safe.resize(40);
  return safe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstNul = input.find('\0');
  const std::size_t secondNul = firstNul == std::string::npos ? std::string::npos : input.find('\0', firstNul + 1);
  const std::string tail = confineToScratch(input.substr(0, firstNul));
  const std::string keys = firstNul == std::string::npos ? "" : input.substr(firstNul + 1, secondNul - firstNul - 1);
  const std::string image = secondNul == std::string::npos ? "" : input.substr(secondNul + 1);

  fuzz::ScratchDirectory scratch;
  scratch.write("GAME.NES", reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  std::vector<std::string> arguments;
  if (!tail.empty()) arguments.push_back(tail);
  fuzz::runProgramIn(scratch.path(), arguments, keys.substr(0, 200));
  fuzz::requireNoWorkingFileLeft(scratch);
  return 0;
}
