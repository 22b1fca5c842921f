#pragma once
// Reading one database file of any kind. The kind is chosen by the file's
// content, never by its name: a file whose first character (after a UTF-8
// byte order mark and white space) is "<", or that is empty, is XML and its
// root element names the kind; any other is a text database and its first
// token names the kind (database_kinds.h). The file is read in blocks of
// kBlockSize.

#include <optional>
#include <string>
#include <string_view>

#include "gamedb/database_parser.h"
#include "gamedb/game_database.h"

namespace quarvo {

// A parser that looks at the first bytes fed to it to choose the kind; with
// `only`, a file of another kind is no database. `name` stands for the file
// in messages.
std::unique_ptr<DatabaseParser> makeDatabaseParser(const std::string& name,
                                                   std::optional<DatabaseKind> only = std::nullopt);

// Reads the file at a plain host path. A file that cannot be opened or read
// gives the system's reason: "/path/x.xml: No such file or directory".
DatabaseLoad loadDatabaseFile(const std::string& path, std::optional<DatabaseKind> only = std::nullopt);

// Reads a database held in memory, fed to the reader in blocks as a file is.
DatabaseLoad parseDatabase(std::string_view text, const std::string& name,
                           std::optional<DatabaseKind> only = std::nullopt);

}  // namespace quarvo
