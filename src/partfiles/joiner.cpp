#include "partfiles/part_files.h"

namespace quarvo {

// Placeholder until the join lands.
void joinImage(Session&) {}

}  // namespace quarvo
