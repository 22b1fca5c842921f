#include "console/transcript_display.h"

#include <algorithm>

#include "console/cp437.h"

namespace quarvo {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

std::string rowCharacters(const ScreenModel::Row& row, int from, int to) {
  std::string text;
  for (int c = from; c < to; ++c) text.push_back(static_cast<char>(row[c].ch));
  return text;
}

}  // namespace

TranscriptDisplay::TranscriptDisplay(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

void TranscriptDisplay::attach(ScreenModel& model) {
  model.onScrollOff = [this](const ScreenModel::Row& top) {
    if (rowsOut_ > 0) {
      --rowsOut_;  // it went out at a key wait already
    } else {
      emitRest(top);
      rowsOut_ = 0;
    }
    flushIfLarge();
  };
  model.onClear = [this](const ScreenModel& screen) {
    emitThrough(screen, lastRowToKeep(screen));
    rowsOut_ = columnsOut_ = 0;
    flushIfLarge();
  };
}

void TranscriptDisplay::present(const ScreenModel& model) {
  emitThrough(model, model.cursorRow() - 1);
  if (model.cursorRow() == rowsOut_ && model.cursorCol() > columnsOut_) {
    pending_ += cp437ToUtf8(rowCharacters(model.row(rowsOut_), columnsOut_, model.cursorCol()));
    columnsOut_ = model.cursorCol();
  }
  flush();
}

void TranscriptDisplay::finish(const ScreenModel& model) {
  emitThrough(model, lastRowToKeep(model));
  flush();
}

int TranscriptDisplay::lastRowToKeep(const ScreenModel& model) const {
  const int reached = model.cursorCol() > 0 ? model.cursorRow() : model.cursorRow() - 1;
  const int partlyOut = columnsOut_ > 0 ? rowsOut_ : -1;
  return std::max({model.lastUsedRow(), reached, partlyOut});
}

void TranscriptDisplay::emitThrough(const ScreenModel& model, int lastRow) {
  while (rowsOut_ <= lastRow) {
    emitRest(model.row(rowsOut_));
    ++rowsOut_;
  }
}

void TranscriptDisplay::emitRest(const ScreenModel::Row& row) {
  std::string text = rowCharacters(row, columnsOut_, ScreenModel::kCols);
  text.erase(text.find_last_not_of(' ') + 1);
  pending_ += cp437ToUtf8(text);
  pending_ += '\n';
  columnsOut_ = 0;
}

void TranscriptDisplay::flush() {
  if (pending_.empty()) return;
  write_(pending_);
  pending_.clear();
}

void TranscriptDisplay::flushIfLarge() {
  if (pending_.size() >= kFlushSize) flush();
}

}  // namespace quarvo
