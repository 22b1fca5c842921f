#pragma once
// "--databases" as the whole first argument: which game databases a run
// reads, answered on standard output without the screen.

#include <string>
#include <vector>

#include "gamedb/database_set.h"

namespace quarvo {

bool databasesRequested(const std::vector<std::string>& arguments);

struct DatabaseReport {
  std::string text;
  int status = 0;  // 2 when a database could not be read
};

// A line for each database read: its path, kind, date or version and
// entry count ("/x/nes20db.xml: nes20db, date 2020-09-27, 7017 entries"),
// then a line for each left-out entries note, then one for each file that
// could not be read, with the reason ("/x/README: not read: line 1: not a
// game database ..."). With none at all, one line that says so.
DatabaseReport describeDatabases(const DatabaseSet& databases);

}  // namespace quarvo
