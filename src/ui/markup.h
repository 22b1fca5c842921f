#pragma once
// Markup texts: plain characters mixed with two-character codes.
//   'X   foreground colour X (one hex digit; anything else is black)
//   `0   line end     `1  the yes/no tail "? (y/n) "
//   `2   the overwrite tail " already exists! Overwrite? (y/n) "
// Names never go through the markup: print them between two showMarkup calls,
// so that an apostrophe or backquote in a file name shows as itself.

#include <string>
#include <string_view>

#include "console/console.h"

namespace quarvo {

// Prints the text at the cursor: plain characters in the colours in effect,
// the codes acted on. Leaves the last colour set in effect and never ends the
// line of its own accord. A code cut off by the end of the text still counts
// (a last apostrophe sets black, a last backquote prints nothing).
void showMarkup(Console& console, std::string_view text);

}  // namespace quarvo
