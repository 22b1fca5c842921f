#include "gamedb/database_location.h"

#include <sys/stat.h>

#include <cstdlib>

#include "gamedb/nst_database.h"

namespace quarvo {

namespace {

// The value of a variable; empty when it is unset.
std::string environmentValue(const EnvironmentLookup& environment, const char* name) {
  return environment(name).value_or(std::string());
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

std::optional<std::string> locateGameDatabase(const EnvironmentLookup& environment, const FileExists& exists) {
  if (auto named = environment(kDatabaseVariable)) {
    if (named->empty()) return std::nullopt;
    return named;
  }

  // Empty: no data directory to look in.
  std::string dataHome = environmentValue(environment, "XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome.front() != '/') dataHome.clear();
  if (dataHome.empty()) {
    const std::string home = environmentValue(environment, "HOME");
    if (!home.empty()) dataHome = home + "/.local/share";
  }
  if (!dataHome.empty()) {
    if (dataHome.back() != '/') dataHome += '/';
    std::string candidate = dataHome + "quarvo/NstDatabase.xml";
    if (exists(candidate)) return candidate;
  }

  if (exists(kSystemNstDatabase)) return std::string(kSystemNstDatabase);
  return std::nullopt;
}

DatabaseLoad openGameDatabase(const EnvironmentLookup& environment, const FileExists& exists) {
  const auto path = locateGameDatabase(environment, exists);
  if (!path) return DatabaseLoad{};
  return loadNstDatabase(*path);
}

}  // namespace quarvo
