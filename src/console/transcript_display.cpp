/*
 * Turns screen rows into UTF-8 lines for a write callback, without repeating rows already sent.
 * rowsOut_ counts the rows sent from the top, columnsOut_ the columns sent of the row after them,
 * and text gathers in pending_ until a flush. Scrolling and clearing push rows out through the
 * hooks that attach sets, present sends what stands before the cursor, and finish sends the
 * remainder. presentWhole instead sends a snapshot of the full screen with its highlights marked.
 */
#include "console/transcript_display.h"

#include <algorithm>

#include "base/cp437.h"

namespace quarvo {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

// Appends the characters of columns [from, to) of a row in UTF-8.
void appendGlyphs(std::string& out, const ScreenModel::Row& row, int from, int to) {
  if (to <= from) return;
  const std::size_t start = out.size();
  out.resize(start + 4 * static_cast<std::size_t>(to - from));  // a character takes at most 4 bytes
  char* at = out.data() + start;
  for (int c = from; c < to; ++c) {
    if (const char32_t host = row[c].hostChar; host != 0) {
      std::string bytes;
      appendUtf8(bytes, host);
      at = std::copy(bytes.begin(), bytes.end(), at);
      continue;
    }
    const std::uint8_t ch = row[c].ch;
    if (ch >= 0x20 && ch < 0x7F) {
      *at++ = static_cast<char>(ch);
      continue;
    }
    const char32_t cp = cp437CodePoint(ch);
    if (cp < 0x80) {  // code 0 shows as a blank
      *at++ = static_cast<char>(cp);
      continue;
    }
    // U+00E9 becomes the two bytes C3 A9, U+2500 the three bytes E2 94 80; code page 437 needs no
    // longer form.
    if (cp < 0x800) {
      *at++ = static_cast<char>(0xC0 | (cp >> 6));
    } else {
      *at++ = static_cast<char>(0xE0 | (cp >> 12));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace

TranscriptDisplay::TranscriptDisplay(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

// The hooks hold this display by address, so it must stay in place while the model can still
// scroll or clear.
void TranscriptDisplay::attach(ScreenModel& model) {
  model.onScrollOff = [this, &model](const ScreenModel::Row& top) {
    // The rows move up by one, so a sent row leaves the count; columnsOut_ still belongs to the
    // same partly sent row.
    if (rowsOut_ > 0) {
      --rowsOut_;  // it went out at a key wait already
    } else {
      emitRest(top, model.rowWrapped(0), model.rowExtent(0));
      rowsOut_ = 0;
    }
    flushIfLarge();
  };
  model.onClear = [this](const ScreenModel& screen) {
    emitThrough(screen, lastRowToKeep(screen));
    rowsOut_ = columnsOut_ = 0;
    // Lets presentWhole send the same screen again after a clear.
    lastWhole_.clear();
    flushIfLarge();
  };
}

void TranscriptDisplay::present(const ScreenModel& model) {
  emitThrough(model, model.cursorRow() - 1);
  // The cursor's row goes out without a line end, so a prompt can be read before the answer. After
  // "Name? " columnsOut_ is 6, and emitRest later starts at column 6.
  if (model.cursorRow() == rowsOut_ && model.cursorCol() > columnsOut_) {
    appendGlyphs(pending_, model.row(rowsOut_), columnsOut_, model.cursorCol());
    columnsOut_ = model.cursorCol();
  }
  flush();
}

void TranscriptDisplay::finish(const ScreenModel& model) {
  emitThrough(model, lastRowToKeep(model));
  flush();
}

void TranscriptDisplay::presentWhole(const ScreenModel& model) {
  std::string whole;
  const int last = lastRowToKeep(model);
  for (int r = 0; r <= last; ++r) {
    const ScreenModel::Row& row = model.row(r);
    int end = ScreenModel::kCols;
    // Blanks on a coloured background stay, as they belong to a highlighted run.
    while (end > 0 && row[end - 1].ch == ' ' && row[end - 1].hostChar == 0 && attrBackground(row[end - 1].attr) == kBlack) {
      --end;
    }
    // Runs of highlighted cells, their trailing blanks left out of the marks.
    for (int c = 0; c < end;) {
      const bool marked = attrBackground(row[c].attr) != kBlack;
      int runEnd = c;
      while (runEnd < end && (attrBackground(row[runEnd].attr) != kBlack) == marked) ++runEnd;
      if (!marked) {
        appendGlyphs(whole, row, c, runEnd);
      } else {
        // A highlighted "Save  " followed by a plain "x" becomes ">Save<  x".
        int textEnd = runEnd;
        while (textEnd > c && row[textEnd - 1].ch == ' ' && row[textEnd - 1].hostChar == 0) --textEnd;
        whole += '>';
        appendGlyphs(whole, row, c, textEnd);
        whole += '<';
        appendGlyphs(whole, row, textEnd, runEnd);
      }
      c = runEnd;
    }
    while (!whole.empty() && whole.back() == ' ') whole.pop_back();
    whole += '\n';
  }
  if (whole == lastWhole_) return;
  if (columnsOut_ > 0) pending_ += '\n';  // a question's row went out without its line end
  if (!lastWhole_.empty()) pending_ += '\n';  // an empty line between two screens
  lastWhole_ = whole;
  pending_ += whole;
  // The full screen counts as sent, so emitThrough adds nothing until a scroll lowers the count
  // from 25 to 24 and the bottom row is due.
  rowsOut_ = ScreenModel::kRows;
  columnsOut_ = 0;
  flush();
}

int TranscriptDisplay::lastRowToKeep(const ScreenModel& model) const {
  const int reached = model.cursorCol() > 0 ? model.cursorRow() : model.cursorRow() - 1;
  // A row sent in part still needs its line end, even when the cursor has moved back up.
  const int partlyOut = columnsOut_ > 0 ? rowsOut_ : -1;
  return std::max({model.lastUsedRow(), reached, partlyOut});
}

void TranscriptDisplay::emitThrough(const ScreenModel& model, int lastRow) {
  while (rowsOut_ <= lastRow) {
    emitRest(model.row(rowsOut_), model.rowWrapped(rowsOut_), model.rowExtent(rowsOut_));
    ++rowsOut_;
  }
}

void TranscriptDisplay::emitRest(const ScreenModel::Row& row, bool wrapped, int extent) {
  int end = ScreenModel::kCols;
  // A row that goes on in the next one is part of one long line: its
  // blanks are inside that line, and no line end follows.
  if (!wrapped) {
    // Columns already sent cannot be taken back, so neither the extent nor the trimming of blanks
    // moves the end before columnsOut_.
    end = std::max(extent, columnsOut_);
    while (end > columnsOut_ && row[end - 1].ch == ' ' && row[end - 1].hostChar == 0) --end;
  }
  appendGlyphs(pending_, row, columnsOut_, end);
  if (!wrapped) pending_ += '\n';
  columnsOut_ = 0;
}

void TranscriptDisplay::flush() {
  if (pending_.empty()) return;
  write_(pending_);
  pending_.clear();
}

void TranscriptDisplay::flushIfLarge() {
  // Bounds what gathers in pending_ during long output with no present call.
  if (pending_.size() >= kFlushSize) flush();
}

}  // namespace quarvo
