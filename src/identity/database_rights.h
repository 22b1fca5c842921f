#pragma once
// Which game database may change what: a database may write its facts into
// a header only when it knows every field the header's format holds. A
// header that states more than the database knows (NES 2.0's submapper,
// RAM sizes and timing, against NstDatabase's iNES-era facts) is not the
// database's to rewrite; its differences are information only.

#include <string_view>

#include "gamedb/game_database.h"
#include "image/header_format.h"

namespace quarvo {

// True when a record from a database of `kind` may be written into a header of `format`.
bool mayChangeHeader(DatabaseKind kind, const HeaderFormat& format);

// The listing's state for an image whose header differs from what a
// database that may not change it says: "nstdb-differs".
std::string_view differsState(DatabaseKind kind);

}  // namespace quarvo
