#include "dupes/duplicate_scanner.h"

namespace quarvo {

// Placeholder until the scan lands.
void truncateDuplicates(Session&) {}

}  // namespace quarvo
