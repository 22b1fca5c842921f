// A database file of any content, its kind chosen by what it holds: see
// database_fuzz.h for what every reader must keep to.

#include "database_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarvo::fuzz::checkFuzzInput(data, size, "", std::nullopt);
  return 0;
}
