// Which database may change which header: NstDatabase the old format only,
// nes20db any, a DAT entry any when it gives the whole header and none
// otherwise.

#include "identity/database_rights.h"

#include <gtest/gtest.h>

namespace quarvo::testing {
namespace {

TEST(DatabaseRights, WhoMayChangeWhat) {
  const DatabaseHeader header{'N', 'E', 'S', 0x1A};
  const struct {
    DatabaseKind kind;
    bool givesHeader;
    bool oldFormat;
    bool nes2;
    const char* differs;
  } cases[] = {
      {DatabaseKind::kNstDatabase, false, true, false, "nstdb-differs"},
      {DatabaseKind::kNes20db, false, true, true, "database"},
      {DatabaseKind::kLogiqxDat, true, true, true, "database"},
      {DatabaseKind::kLogiqxDat, false, false, false, "database"},
      {DatabaseKind::kClrmameproDat, true, true, true, "database"},
      {DatabaseKind::kClrmameproDat, false, false, false, "database"},
  };
  for (const auto& c : cases) {
    GameRecord record;
    record.source = c.kind;
    if (c.givesHeader) record.header = header;
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.givesHeader ? " with a header" : ""));
    EXPECT_EQ(c.oldFormat, mayChangeHeader(record, inesFormat()));
    EXPECT_EQ(c.nes2, mayChangeHeader(record, nes2Format()));
    EXPECT_EQ(c.differs, differsState(record));
  }
}

}  // namespace
}  // namespace quarvo::testing
