// The nst database reader on any text after its opening (the seeds are
// bodies of such files): see database_fuzz.h for what it must keep to.

#include "database_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarvo::fuzz::checkFuzzInput(data, size, "<database version=\"1.0\">\n", quarvo::DatabaseKind::kNstDatabase);
  return 0;
}
