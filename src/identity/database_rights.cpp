#include "identity/database_rights.h"

#include <algorithm>
#include <span>

namespace quarvo {
namespace {

// A kind of database: the header fields its facts cover (those it states,
// and those such as the trainer that the facts of a game leave as they
// are), and the listing's state when it may not change a header.
struct DatabaseRights {
  DatabaseKind kind;
  std::span<const FieldId> knownFields;
  std::string_view differsState;
};

// NstDatabase knows the iNES-era facts: sizes, mirroring, battery, mapper
// (8 bits) and the Vs. System and PlayChoice-10 hardware.
constexpr FieldId kNstDatabaseFields[] = {
    FieldId::kPrgPages,   FieldId::kChrPages,    FieldId::kTrainer, FieldId::kBattery,
    FieldId::kMirroring,  FieldId::kFourScreen,  FieldId::kConsoleType, FieldId::kMapper,
};

constexpr DatabaseRights kRights[] = {
    {DatabaseKind::kNstDatabase, kNstDatabaseFields, "nstdb-differs"},
};

const DatabaseRights& rightsOf(DatabaseKind kind) {
  for (const DatabaseRights& rights : kRights) {
    if (rights.kind == kind) return rights;
  }
  return kRights[0];
}

}  // namespace

bool mayChangeHeader(DatabaseKind kind, const HeaderFormat& format) {
  const std::span<const FieldId> known = rightsOf(kind).knownFields;
  return std::ranges::all_of(format.fields(), [&](const HeaderField& field) {
    return std::ranges::find(known, field.id) != known.end();
  });
}

std::string_view differsState(DatabaseKind kind) { return rightsOf(kind).differsState; }

}  // namespace quarvo
