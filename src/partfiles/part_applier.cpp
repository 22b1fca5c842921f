#include "partfiles/part_files.h"

namespace quarvo {

// Placeholder until the apply lands.
void applyPartFiles(Session&) {}

}  // namespace quarvo
