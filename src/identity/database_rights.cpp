#include "identity/database_rights.h"

#include <algorithm>
#include <span>

namespace quarvo {
namespace {

// A kind of database: the header fields its facts cover (those it states,
// and those such as the trainer that the facts of a game leave as they
// are), whether an entry that gives the whole header covers every field,
// and the listing's state when it may not change a header.
struct DatabaseRights {
  DatabaseKind kind;
  std::span<const FieldId> knownFields;
  bool wholeHeaderKnowsAll;
  std::string_view differsState;
};

// NstDatabase knows the iNES-era facts: sizes, mirroring, battery, mapper
// (8 bits) and the Vs. System and PlayChoice-10 hardware.
constexpr FieldId kNstDatabaseFields[] = {
    FieldId::kPrgPages,  FieldId::kChrPages,   FieldId::kTrainer,     FieldId::kBattery,
    FieldId::kMirroring, FieldId::kFourScreen, FieldId::kConsoleType, FieldId::kMapper,
};

constexpr FieldId kEveryField[] = {
    FieldId::kPrgPages,  FieldId::kChrPages,  FieldId::kTrainer,  FieldId::kBattery,     FieldId::kMirroring,
    FieldId::kFourScreen, FieldId::kConsoleType, FieldId::kMapper, FieldId::kSubmapper,  FieldId::kTiming,
    FieldId::kMiscRoms,  FieldId::kExpansion, FieldId::kPrgRam,   FieldId::kPrgNvram,    FieldId::kChrRam,
    FieldId::kChrNvram,  FieldId::kVsPpu,     FieldId::kVsHardware,
};

constexpr DatabaseRights kRights[] = {
    {DatabaseKind::kNstDatabase, kNstDatabaseFields, false, "nstdb-differs"},
    {DatabaseKind::kNes20db, kEveryField, false, "database"},
    {DatabaseKind::kLogiqxDat, {}, true, "database"},
    {DatabaseKind::kClrmameproDat, {}, true, "database"},
};

const DatabaseRights& rightsOf(DatabaseKind kind) {
  for (const DatabaseRights& rights : kRights) {
    if (rights.kind == kind) return rights;
  }
  return kRights[0];
}

}  // namespace

bool mayChangeHeader(const GameRecord& record, const HeaderFormat& format) {
  const DatabaseRights& rights = rightsOf(record.source);
  if (rights.wholeHeaderKnowsAll && record.header) return true;
  return std::ranges::all_of(format.fields(), [&](const HeaderField& field) {
    return std::ranges::find(rights.knownFields, field.id) != rights.knownFields.end();
  });
}

std::string_view differsState(const GameRecord& record) { return rightsOf(record.source).differsState; }

}  // namespace quarvo
