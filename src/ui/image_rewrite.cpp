/*
 * Runs the rebuild and turns its result round: a refusal is printed and returned as kAborted, and
 * success comes back as nullopt.
 */
#include "ui/image_rewrite.h"

namespace quarvo {

std::optional<Outcome> rewriteOrRefuse(const CommandContext& context, const InesHeader& newHeader,
                                       RewriteOptions options) {
  const auto refusal = rewriteImage(context.fs, context.file, newHeader, options);
  if (!refusal) return std::nullopt;
  context.console().printLine(refusal->message);
  return result::kAborted;
}

}  // namespace quarvo
