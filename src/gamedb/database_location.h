#pragma once
// Which game database a run uses, and reading it. The database is a plain
// host path (not one of the program's DOS names):
//
//   1. QUARVO_DATABASE, when set: the file it names, whether or not it
//      exists (a missing one is reported when it is read); set and empty
//      means no database at all.
//   2. $XDG_DATA_HOME/quarvo/NstDatabase.xml, when that file exists.
//      XDG_DATA_HOME unset or empty stands for $HOME/.local/share; a relative
//      XDG_DATA_HOME is ignored as the XDG rules ask, and so is an unset or
//      empty HOME.
//   3. /usr/share/nestopia/NstDatabase.xml (Debian's nestopia package),
//      when it exists.
//   4. None.

#include <functional>
#include <optional>
#include <string>

#include "gamedb/game_database.h"

namespace quarvo {

inline constexpr const char* kDatabaseVariable = "QUARVO_DATABASE";
inline constexpr const char* kSystemNstDatabase = "/usr/share/nestopia/NstDatabase.xml";

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// Whether a file of that path exists.
using FileExists = std::function<bool(const std::string& path)>;

// The process's own environment (getenv), and the host's file system (stat).
std::optional<std::string> processEnvironment(const char* name);
bool hostFileExists(const std::string& path);

// The path of the database to use, or nothing for none.
std::optional<std::string> locateGameDatabase(const EnvironmentLookup& environment,
                                              const FileExists& exists = hostFileExists);

// The database that locateGameDatabase names, read. No database named gives
// neither a database nor an error; one named that cannot be read gives the
// error line (DatabaseLoad::error), for the caller to show before going on
// without it.
DatabaseLoad openGameDatabase(const EnvironmentLookup& environment, const FileExists& exists = hostFileExists);

}  // namespace quarvo
