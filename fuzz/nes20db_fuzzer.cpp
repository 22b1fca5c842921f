// The nes20db reader on any text after its opening (the seeds are
// bodies of such files): see database_fuzz.h for what it must keep to.

#include "database_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarvo::fuzz::checkFuzzInput(data, size, "<nes20db date=\"2020-09-27\">\n", quarvo::DatabaseKind::kNes20db);
  return 0;
}
