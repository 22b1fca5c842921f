/*
 * Holds one table of the kinds of database and finds rows in it by kind. A row fills either the
 * root element and XML reader or the first token and token reader; the other two stay nullptr.
 */
#include "gamedb/database_kinds.h"

#include "gamedb/clrmamepro_dat.h"
#include "gamedb/logiqx_dat.h"
#include "gamedb/nes20db.h"
#include "gamedb/nst_database.h"
#include "gamedb/text_database.h"
#include "gamedb/xml_database.h"

namespace quarvo {

namespace {

constexpr DatabaseKindRow kKinds[] = {
    {DatabaseKind::kNstDatabase, "NstDatabase", "database", nullptr, &makeNstReader, nullptr, "PRG+CHR"},
    {DatabaseKind::kNes20db, "nes20db", "nes20db", nullptr, &makeNes20dbReader, nullptr,
     "ROM after the header, then PRG and CHR"},
    {DatabaseKind::kLogiqxDat, "Logiqx DAT", "datafile", nullptr, &makeLogiqxReader, nullptr,
     "whole file, or ROM after the header"},
    {DatabaseKind::kClrmameproDat, "clrmamepro DAT", nullptr, "clrmamepro", nullptr, &makeClrmameproReader,
     "whole file, or ROM after the header"},
};

}  // namespace

std::span<const DatabaseKindRow> databaseKinds() { return kKinds; }

const DatabaseKindRow& databaseKindRow(DatabaseKind kind) {
  for (const DatabaseKindRow& row : kKinds) {
    if (row.kind == kind) return row;
  }
  // A reference has to name some row, so a kind without one gets the first, NstDatabase.
  return kKinds[0];
}

const char* databaseKindName(DatabaseKind kind) { return databaseKindRow(kind).name; }

}  // namespace quarvo
