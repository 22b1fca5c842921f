#pragma once
// Names as DIR compares and orders them.

#include <string>
#include <string_view>

namespace quarvo {

// True when `name` matches `pattern`: "*" stands for any run of characters
// (none included), "?" for one character (a UTF-8 character, or a byte that
// starts none), or for none where the name's dot or end comes (a DOS name is
// padded with blanks there), every other character for itself, the letters a-z and A-Z either way. A name without a
// dot has an empty extension, as a DOS name has: it also matches a pattern
// whose part after the last dot is empty or all stars and question marks,
// when the part before matches it. So "*.*" and "GAME.*" take README and
// GAME, "*." takes exactly the names without a dot, "GAME?.NES" takes
// GAME.NES and GAME1.NES but not GAME12.NES.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// Name order: the part before the first dot, then the rest, letters
// compared without regard to case; ties byte by byte, so that the order is
// total and the same on every run.
bool precedesInNameOrder(std::string_view a, std::string_view b);

// The name order as a key that sorts by its bytes: `a` precedes `b` exactly
// when (nameOrderKey(a), a) < (nameOrderKey(b), b). For sorting many names,
// each key made once.
std::string nameOrderKey(std::string_view name);

}  // namespace quarvo
