/*
 * Dispatches a command to the function for its kind, using its separate parts and never its text.
 */
#include "host/builtin_interpreter.h"

#include <type_traits>

namespace quarvo {

void BuiltinInterpreter::run(const Command& command) {
  std::visit(
      [&](const auto& parts) {
        using Parts = std::decay_t<decltype(parts)>;
        if constexpr (std::is_same_v<Parts, DirectoryListingCommand>) {
          listDirectories(fs_, parts);
        } else if constexpr (std::is_same_v<Parts, FileListingCommand>) {
          listFiles(fs_, parts);
        } else {
          // A further command type would land here and fail to compile, not run as a copy.
          copyBinary(fs_, parts);
        }
      },
      command.parts);
}

}  // namespace quarvo
