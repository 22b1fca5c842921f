#pragma once
// Keys in failure messages as {scan, character}.

#include <ostream>

#include "console/key.h"

namespace quarvo {

inline void PrintTo(const Key& key, std::ostream* os) { *os << "{scan " << key.scan << ", ch " << key.ch << "}"; }

}  // namespace quarvo
