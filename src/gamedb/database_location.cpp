/*
 * Works out which database files to read and loads them into one set. The environment, the
 * existence test and the directory listing come in as functions, with the host's own at hand as
 * defaults. locateGameDatabases() gives the ordered paths, openGameDatabases() reads them in that
 * order of precedence, and openGameDatabase() folds the set into a single load with joined
 * messages.
 */
#include "gamedb/database_location.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <future>

#include "gamedb/database_file.h"

namespace quarvo {

namespace {

// The value of a variable; empty when it is unset.
std::string environmentValue(const EnvironmentLookup& environment, const char* name) {
  return environment(name).value_or(std::string());
}

// The paths of a ":"-separated list; empty pieces are left out.
std::vector<std::string> pathList(const std::string& text) {
  std::vector<std::string> paths;
  std::size_t at = 0;
  while (at <= text.size()) {
    // With no colon left, find() gives npos and min() makes it the end of the text. For "a::b" the
    // pieces are "a" (0 to 1), an empty one at 2 and "b" (3 to 4); then `at` is 5 and the loop
    // ends.
    const std::size_t colon = std::min(text.find(':', at), text.size());
    if (colon > at) paths.push_back(text.substr(at, colon - at));
    at = colon + 1;
  }
  return paths;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool hostFileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> hostDirectoryFiles(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // stat() follows links, so a link to a directory is left out too. A name it fails on stays in,
    // and reading it later reports the reason.
    if (::stat((directory + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

std::vector<std::string> locateGameDatabases(const EnvironmentLookup& environment, const FileExists& exists,
                                             const ListDirectory& list) {
  // A set but empty variable returns here with no paths instead of going on to the default places.
  if (auto named = environment(kDatabaseVariable)) return pathList(*named);

  std::vector<std::string> paths;
  // Empty: no data directory to look in.
  std::string dataHome = environmentValue(environment, "XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome.front() != '/') dataHome.clear();
  if (dataHome.empty()) {
    const std::string home = environmentValue(environment, "HOME");
    if (!home.empty()) dataHome = home + "/.local/share";
  }
  if (!dataHome.empty()) {
    if (dataHome.back() != '/') dataHome += '/';
    const std::string directory = dataHome + "quarvo";
    std::vector<std::string> names = list(directory);
    // readdir() promises no order; sorting keeps the precedence of the databases the same from run
    // to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!name.empty() && name.front() != '.') paths.push_back(directory + "/" + name);
    }
  }
  if (exists(kSystemNstDatabase)) paths.emplace_back(kSystemNstDatabase);
  return paths;
}

DatabaseSet openGameDatabases(const EnvironmentLookup& environment, const FileExists& exists,
                              const ListDirectory& list) {
  // The files share nothing while they are read: each on a thread of its
  // own, so that loading takes as long as the largest file, not all of them.
  const std::vector<std::string> paths = locateGameDatabases(environment, exists, list);
  std::vector<std::future<DatabaseLoad>> loads;
  loads.reserve(paths.size());
  for (const std::string& path : paths) {
    // A single file is deferred and read on this thread when get() asks for it. The tasks hold
    // references into `paths`, which must stay unchanged until they are done.
    loads.push_back(std::async(paths.size() > 1 ? std::launch::async : std::launch::deferred,
                               [&path] { return loadDatabaseFile(path); }));
  }
  DatabaseSet set;
  // Results are taken in path order, whichever thread finishes first.
  for (std::size_t i = 0; i < paths.size(); ++i) set.add(paths[i], loads[i].get());
  return set;
}

DatabaseLoad openGameDatabase(const EnvironmentLookup& environment, const FileExists& exists,
                              const ListDirectory& list) {
  DatabaseSet set = openGameDatabases(environment, exists, list);
  DatabaseLoad load;
  std::vector<std::string> errors;
  for (const DatabaseFailure& failure : set.failures()) errors.push_back(failure.line);
  load.error = joined(errors);
  std::vector<std::string> notes;
  for (const LoadedDatabase& database : set.databases()) {
    load.skipped += database.skipped;
    notes.push_back(database.skippedNote);
  }
  load.skippedNote = joined(notes);
  // Moving the set comes last, since the loops above still read its failures and notes.
  if (!set.empty()) load.database = std::make_unique<DatabaseSet>(std::move(set));
  return load;
}

}  // namespace quarvo
