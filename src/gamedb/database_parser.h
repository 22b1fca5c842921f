#pragma once
// A database file's reader as the loader drives it: the file's bytes in
// blocks, in order, then the outcome.

#include <cstddef>

#include "gamedb/game_database.h"

namespace quarvo {

class DatabaseParser {
 public:
  virtual ~DatabaseParser() = default;
  // The next `n` bytes of the file.
  virtual void feed(const char* data, std::size_t n) = 0;
  // True once the file is known to be unusable: nothing more need be fed.
  virtual bool failed() const = 0;
  // After the last block: the database, or why there is none.
  virtual DatabaseLoad finish() = 0;
};

}  // namespace quarvo
