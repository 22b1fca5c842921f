#pragma once
// The title line and the two usage pages.

#include "console/console.h"

namespace quarvo {

inline constexpr char kTitle[] = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

// The title line and an empty line, in the colours in effect.
void printTitle(Console& console);

// Page 1, "Press any key for more." in light grey and a key wait, then a fresh
// screen with the title and page 2.
void printUsage(Console& console);

}  // namespace quarvo
