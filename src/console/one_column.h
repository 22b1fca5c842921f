#pragma once
// Which characters a terminal draws in exactly one column.

namespace quarvo {

// True for a printable character that takes one column: no control or
// format character, no combining or zero-width mark, no East Asian wide or
// full-width character, nothing unassigned or for private use (as of
// Unicode 14.0; a terminal of a later Unicode may draw a character that was
// unassigned then as wide, so those count as not shown). Below U+00A0 only
// the ASCII characters from the blank to the tilde.
bool takesOneColumn(char32_t cp);

}  // namespace quarvo
