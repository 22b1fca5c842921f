#include "ui/header_editor.h"

namespace quarvo {

// Placeholder until the editor lands.
void editHeader(Session&) {}

}  // namespace quarvo
