#include "partfiles/part_files.h"

namespace quarvo {

// Placeholder until the split lands.
void splitImage(Session&) {}

}  // namespace quarvo
