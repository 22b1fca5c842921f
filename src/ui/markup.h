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

struct Session;

// Prints the text at the cursor: plain characters in the colours in effect,
// the codes acted on. Leaves the last colour set in effect and never ends the
// line of its own accord. A code cut off by the end of the text still counts
// (a last apostrophe sets black, a last backquote prints nothing).
void showMarkup(Console& console, std::string_view text);

// Waits for Y or N (by scan code) and echoes the answer with a line end;
// returns 'y' or 'n'. Subcommand Q answers "n" at once, and so does the end
// of the input.
char askYesNo(Session& session);

// showMarkup(before), the name as it stands (an apostrophe or backquote in it
// is shown, not read as a code), showMarkup(after), then askYesNo.
char askAboutName(Session& session, std::string_view before, std::string_view name,
                  std::string_view after);

}  // namespace quarvo
