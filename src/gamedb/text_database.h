#pragma once
// Database files in a text form of tokens (clrmamepro_tokens.h). The first
// token says which kind the file is (database_kinds.h); the reader of that
// kind then gets every token, the first included.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gamedb/clrmamepro_tokens.h"
#include "gamedb/database_builder.h"
#include "gamedb/database_parser.h"

namespace quarvo {

// The reading of one kind of text database. A reader that finds the file
// unusable says so to its builder (DatabaseBuilder::fail, with a line).
class TokenReader {
 public:
  virtual ~TokenReader() = default;
  virtual void token(const Token& token) = 0;
  // After the last token; `line` is the file's last.
  virtual void end(std::uint64_t line) = 0;
};

// A text database fed in blocks. With `only`, a file of another kind is no database.
std::unique_ptr<DatabaseParser> makeTextDatabaseParser(const std::string& name,
                                                       std::optional<DatabaseKind> only = std::nullopt);

}  // namespace quarvo
