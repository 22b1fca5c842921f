#pragma once
// One line that tells how far a long run has come, rewritten in place on a
// terminal of its own (standard error), apart from the lines a script reads.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quarvo {

class ProgressLine {
 public:
  virtual ~ProgressLine() = default;
  // The line now says `text` (one line: no line ends in it).
  virtual void show(std::string_view text) = 0;
  // The run is over: the last text stays, and what follows starts on a line of its own.
  virtual void finish() = 0;
};

// Shows nothing: a run whose standard error is no terminal, and tests.
class NullProgressLine final : public ProgressLine {
 public:
  void show(std::string_view) override {}
  void finish() override {}
};

// The line on a terminal: a carriage return, the text cut to the
// terminal's width less one column (so the cursor never wraps), and blanks
// over what a longer text before it left. No escape sequences: it works on
// any terminal, a dumb one too.
class TerminalProgressLine final : public ProgressLine {
 public:
  // `write` sends bytes to the terminal; `columns` gives its width (0 when unknown: 80).
  TerminalProgressLine(std::function<void(std::string_view)> write, std::function<int()> columns);
  void show(std::string_view text) override;
  void finish() override;

 private:
  std::function<void(std::string_view)> write_;
  std::function<int()> columns_;
  std::size_t shownWidth_ = 0;  // characters on the line now
  bool shown_ = false;
};

}  // namespace quarvo
