#pragma once
// The screen as a plain-text transcript, for an output that is not a terminal
// (`quarvo -c:q '*.nes' > log.txt`): every row goes out once, in UTF-8, when
// it scrolls off the screen, is cleared away, or the program ends; trailing
// blanks trimmed, no escape codes, and the blank rows below the last output of
// a screen left out; a line longer than a row goes out as one line. When the
// program waits for a key, what it wrote up to the cursor goes out at once
// (the cursor's row without its line end, and not again later), so that
// whoever reads the pipe sees the question. A full-screen dialog (the editor)
// has its whole screen written again at each of its key waits.

#include <functional>
#include <string>
#include <string_view>

#include "console/display.h"

namespace quarvo {

class TranscriptDisplay final : public Display {
 public:
  // Text goes to `write` in pieces: at every key wait, at the end, and
  // whenever a large amount has collected in between.
  explicit TranscriptDisplay(std::function<void(std::string_view)> write);

  // Hooks into the model's scrolling and clearing. REQUIRES: called once,
  // before any output (Console does this).
  void attach(ScreenModel& model) override;
  // Writes the rows above the cursor, then the cursor's row up to the cursor.
  void present(const ScreenModel& model) override;
  // Writes the rest of the screen down to its last output.
  void finish(const ScreenModel& model) override;
  // Writes every row down to the last output again (when it differs from
  // the last time), the highlighted text (on a background other than black)
  // between ">" and "<"; what the screen held is out then.
  void presentWhole(const ScreenModel& model) override;

 private:
  // The last row of a screen that holds output: its last non-blank row, or
  // the row that the cursor has reached or passed with a line end.
  int lastRowToKeep(const ScreenModel& model) const;
  // Writes rows from the first one not yet out through `lastRow`.
  void emitThrough(const ScreenModel& model, int lastRow);
  // Finishes a row: what was not yet out of it, trimmed, then the line end;
  // a row that wrapped into the next goes out whole, without one. `extent`
  // is the row's (ScreenModel::rowExtent).
  void emitRest(const ScreenModel::Row& row, bool wrapped, int extent);
  void flush();
  void flushIfLarge();

  std::function<void(std::string_view)> write_;
  std::string pending_;
  int rowsOut_ = 0;     // rows at the top of the screen that went out whole
  int columnsOut_ = 0;  // columns of the next row that went out at a key wait
  std::string lastWhole_;  // what presentWhole wrote last
};

}  // namespace quarvo
