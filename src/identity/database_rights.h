#pragma once
// Which game database may change what: a database may write its facts into
// a header only when it knows every field the header's format holds. A
// header that states more than the database knows (NES 2.0's submapper,
// RAM sizes and timing, against NstDatabase's iNES-era facts) is not the
// database's to rewrite; its differences are information only. nes20db
// knows every field; a DAT entry knows them all when it gives the header.

#include <string_view>

#include "gamedb/game_database.h"
#include "image/header_format.h"

namespace quarvo {

// True when `record` may be written into a header of `format`.
bool mayChangeHeader(const GameRecord& record, const HeaderFormat& format);

// The listing's state for an image whose header differs from what a record
// that may not change it says: "nstdb-differs" for NstDatabase.
std::string_view differsState(const GameRecord& record);

}  // namespace quarvo
