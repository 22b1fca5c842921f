#pragma once
// Which game databases a run reads, and reading them. Databases are plain
// host paths (not the program's DOS names), read in this order:
//
//   1. QUARVO_DATABASE, when set: the files it names, one path or several
//      separated by ":", whether or not they exist (a missing one is
//      reported when it is read); set and empty means no database at all.
//   2. Every file in $XDG_DATA_HOME/quarvo/ (names starting with "." and
//      directories left out), in the order of their names; each file's
//      content says which kind of database it is. XDG_DATA_HOME unset or
//      empty stands for $HOME/.local/share; a relative XDG_DATA_HOME is
//      ignored as the XDG rules ask, and so is an unset or empty HOME.
//   3. /usr/share/nestopia/NstDatabase.xml (Debian's nestopia package),
//      when it exists.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedb/database_set.h"
#include "gamedb/game_database.h"

namespace quarvo {

inline constexpr const char* kDatabaseVariable = "QUARVO_DATABASE";
inline constexpr const char* kSystemNstDatabase = "/usr/share/nestopia/NstDatabase.xml";

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// Whether a file of that path exists.
using FileExists = std::function<bool(const std::string& path)>;
// The names of the files (not directories) in a directory, in any order;
// none when it cannot be listed.
using ListDirectory = std::function<std::vector<std::string>(const std::string& directory)>;

// The process's own environment (getenv), and the host's file system (stat, readdir).
std::optional<std::string> processEnvironment(const char* name);
bool hostFileExists(const std::string& path);
std::vector<std::string> hostDirectoryFiles(const std::string& directory);

// The paths of the databases to read, in order; none for none.
std::vector<std::string> locateGameDatabases(const EnvironmentLookup& environment,
                                             const FileExists& exists = hostFileExists,
                                             const ListDirectory& list = hostDirectoryFiles);

// The databases that locateGameDatabases names, read, each by its content.
DatabaseSet openGameDatabases(const EnvironmentLookup& environment, const FileExists& exists = hostFileExists,
                              const ListDirectory& list = hostDirectoryFiles);

// The same as one database for the commands: none when none loaded; the
// lines of the files that could not be read in `error`, one a line, and the
// notes of left-out entries in `skippedNote`, for the caller to show before
// going on without them.
DatabaseLoad openGameDatabase(const EnvironmentLookup& environment, const FileExists& exists = hostFileExists,
                              const ListDirectory& list = hostDirectoryFiles);

}  // namespace quarvo
