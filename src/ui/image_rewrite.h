#pragma once
// A command's rebuild of the current image, with its refusal put on the
// screen.

#include <optional>

#include "rebuild/rewriter.h"
#include "ui/command_context.h"

namespace quarvo {

// rewriteImage on the context's file system and file. A refusal is shown as
// its line and becomes the file's outcome (kAborted); otherwise nothing.
// Throws what rewriteImage throws.
std::optional<Outcome> rewriteOrRefuse(const CommandContext& context, const InesHeader& newHeader,
                                       RewriteOptions options);

}  // namespace quarvo
