#pragma once
// What the databases know of an image, as the lines -i and the check show:
//
//   Game             : Super Mario Bros. (World)
//   Database         : clrmamepro DAT 20260101-000000, Verified
//                      nes20db 2020-09-27, data only
//
// a row for each database that knows the image, saying how: "Verified"
// (the whole file is a headered entry's), "data only" (everything after
// the header), "PRG and CHR", "PRG+CHR", with ", N bytes after it" when a
// footer or an overdump follows what it knows.

#include <string>
#include <vector>

#include "identity/image_identity.h"

namespace quarvo {

// The "Game" line (when a database names the game) and the database rows.
std::vector<std::string> identityLines(const ImageIdentity& identity);

// "nes20db 2020-09-27": the kind and the edition of a database.
std::string databaseTitle(const LoadedDatabase& database);

}  // namespace quarvo
