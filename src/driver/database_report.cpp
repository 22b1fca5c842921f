/*
 * Builds the answer to "--databases" as text and an exit status, printing nothing itself.
 * describeDatabases() goes through the loaded databases twice and then through the failures, so
 * the entry lines stay together ahead of the notes. A failure changes the status but does not hide
 * the databases that were read.
 */
#include "driver/database_report.h"

namespace quarvo {

namespace {

std::string editionText(const GameTable& table) {
  if (table.edition().empty()) return "";
  const char* label = table.kind() == DatabaseKind::kNes20db ? "date " : "version ";
  return std::string(", ") + label + table.edition();
}

std::string entriesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The reason alone, without the path the line begins with.
std::string reasonOf(const DatabaseFailure& failure) {
  // The report writes the path itself, so "/x/a: bad" with the path "/x/a" is cut to "bad". A line
  // that does not begin that way is kept whole.
  const std::string prefix = failure.path + ": ";
  if (failure.line.compare(0, prefix.size(), prefix) == 0) return failure.line.substr(prefix.size());
  return failure.line;
}

}  // namespace

bool databasesRequested(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0] == "--databases";
}

DatabaseReport describeDatabases(const DatabaseSet& databases) {
  DatabaseReport report;
  for (const LoadedDatabase& database : databases.databases()) {
    report.text += database.path + ": " + databaseKindName(database.table->kind()) + editionText(*database.table) +
                   ", " + entriesText(database.table->size()) + "\n";
  }
  for (const LoadedDatabase& database : databases.databases()) {
    if (!database.skippedNote.empty()) report.text += database.skippedNote + "\n";
  }
  for (const DatabaseFailure& failure : databases.failures()) {
    report.text += failure.path + ": not read: " + reasonOf(failure) + "\n";
    report.status = 2;
  }
  // Both must be empty, since this replaces the text and would otherwise wipe out the failure
  // lines.
  if (databases.empty() && databases.failures().empty()) report.text = "no game database\n";
  return report;
}

}  // namespace quarvo
