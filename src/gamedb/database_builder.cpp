/*
 * Gathers the records of a database between begin() and keep() or drop(), then makes a table or an
 * error of them. spoil() affects the open entry alone, while fail() condemns the whole file.
 * finish() moves the records and the edition out, so call it once, last.
 */
#include "gamedb/database_builder.h"

namespace quarvo {

void DatabaseBuilder::begin(std::uint64_t line) {
  inEntry_ = true;
  entry_ = GameRecord{};
  entryLine_ = line;
  problem_.clear();
}

void DatabaseBuilder::spoil(std::string reason) {
  if (problem_.empty()) problem_ = std::move(reason);
}

void DatabaseBuilder::keep() {
  if (!inEntry_) return;
  inEntry_ = false;
  if (!problem_.empty()) {
    // The old count is tested: only the first spoiled entry sees 0 and leaves its line and reason.
    if (skipped_++ == 0) {
      firstSkipLine_ = entryLine_;
      firstSkipReason_ = problem_;
    }
    return;
  }
  entry_.sums.shrink_to_fit();
  records_.push_back(std::move(entry_));
}

void DatabaseBuilder::drop() { inEntry_ = false; }

void DatabaseBuilder::fail(std::string reason) {
  if (fatal_.empty()) fatal_ = std::move(reason);
}

DatabaseLoad DatabaseBuilder::finish(const std::string& name) {
  DatabaseLoad load;
  if (failed()) {
    load.error = name + ": " + fatal_;
    return load;
  }
  load.skipped = skipped_;
  if (skipped_ > 0) {
    load.skippedNote = name + ": " + std::to_string(skipped_) + (skipped_ == 1 ? " entry" : " entries") +
                       " left out (line " + std::to_string(firstSkipLine_) + ": " + firstSkipReason_ + ")";
  }
  load.database = std::make_unique<GameTable>(std::move(records_), kind_, std::move(edition_));
  return load;
}

}  // namespace quarvo
