#include "repair/check_and_repair.h"

#include "ui/header_display.h"

namespace quarvo {

// Placeholder until the repairs land: the header display alone.
void checkAndRepair(Session& session) { showHeader(session); }

}  // namespace quarvo
