#pragma once
// The records of one database file as its reader finds them, the entries it
// leaves out (with the first one's line and reason), and the reason the
// whole file cannot be used. Every reader fills one; finish() makes the
// outcome of the file.

#include <cstdint>
#include <string>
#include <deque>

#include "gamedb/game_database.h"

namespace quarvo {

class DatabaseBuilder {
 public:
  explicit DatabaseBuilder(DatabaseKind kind) : kind_(kind) {}

  DatabaseKind kind() const { return kind_; }

  // A new entry, which begins on `line`.
  void begin(std::uint64_t line);
  bool inEntry() const { return inEntry_; }
  GameRecord& entry() { return entry_; }
  // The entry will be left out; the first reason counts.
  void spoil(std::string reason);
  bool spoiled() const { return !problem_.empty(); }
  // Ends the entry: kept, or counted as left out when it was spoiled.
  void keep();
  // Ends the entry without keeping or counting it (an entry with nothing to find it by).
  void drop();

  // The file's date or version.
  void setEdition(std::string edition) { edition_ = std::move(edition); }

  // The whole file cannot be used; the first reason counts.
  void fail(std::string reason);
  bool failed() const { return !fatal_.empty(); }

  // The database, or the error; `name` stands for the file in messages.
  DatabaseLoad finish(const std::string& name);

 private:
  DatabaseKind kind_;
  std::string edition_;
  std::string fatal_;

  bool inEntry_ = false;
  GameRecord entry_;
  std::uint64_t entryLine_ = 0;
  std::string problem_;

  std::deque<GameRecord> records_;
  std::size_t skipped_ = 0;
  std::uint64_t firstSkipLine_ = 0;
  std::string firstSkipReason_;
};

}  // namespace quarvo
