/*
 * Turns the databases' matches into aligned text rows, each joining a database's title to how it
 * matched; the rows keep the order of the matches.
 */
#include "identity/identity_text.h"

namespace quarvo {

namespace {

constexpr const char* kGameLabel = "Game             : ";
constexpr const char* kDatabaseLabel = "Database         : ";
// The length of both labels above, so that later rows line up under the first value; change all
// three together.
constexpr std::size_t kValueColumn = 19;

std::string howFound(const DatabaseMatch& match, const ImageSums& sums) {
  std::string how;
  switch (match.by) {
    // A DAT match on a cut file is not "Verified", since bytes outside the entry remain.
    case Stretch::kFile: how = isDat(match.database->table->kind()) && !match.cut ? "Verified" : "whole file"; break;
    case Stretch::kRom: how = "data only"; break;
    case Stretch::kPrg: how = "PRG and CHR"; break;
    case Stretch::kPrgChr: how = "PRG+CHR"; break;
    case Stretch::kChr: how = "CHR"; break;
  }
  if (match.cut) {
    const std::uint64_t whole = match.by == Stretch::kFile ? sums.file.bytes : sums.rom.bytes;
    // Sizes are unsigned, so the test prevents wrapping as well as "0 bytes": 41088 bytes of data
    // matched by 40960 gives ", 128 bytes after it".
    if (whole > match.bytes) how += ", " + std::to_string(whole - match.bytes) + " bytes after it";
  }
  return how;
}

}  // namespace

std::string databaseTitle(const LoadedDatabase& database) {
  std::string title = databaseKindName(database.table->kind());
  // Without an edition the title ends at the kind, with no trailing space.
  if (!database.table->edition().empty()) title += " " + database.table->edition();
  return title;
}

std::vector<std::string> identityLines(const ImageIdentity& identity) {
  std::vector<std::string> lines;
  if (const DatabaseMatch* named = identity.found.named()) lines.push_back(kGameLabel + named->record->name);
  if (identity.found.matches.empty()) {
    lines.push_back(std::string(kDatabaseLabel) + "not found");
    return lines;
  }
  bool first = true;
  for (const DatabaseMatch& match : identity.found.matches) {
    const std::string lead = first ? std::string(kDatabaseLabel) : std::string(kValueColumn, ' ');
    lines.push_back(lead + databaseTitle(*match.database) + ", " + howFound(match, identity.sums));
    first = false;
  }
  return lines;
}

}  // namespace quarvo
