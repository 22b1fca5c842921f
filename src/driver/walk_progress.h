#pragma once
// The progress line of a walk that prints a line per image (the fix): how
// many images are done of the total known so far ("of 50+" while
// directories are still to be listed), the rate, and the image at hand.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/progress_line.h"

namespace quarvo {

class WalkProgress {
 public:
  // Shows nothing when `line` is null. `console` gives the clock.
  WalkProgress(ProgressLine* line, Console& console) : line_(line), console_(console) {}

  // The walk takes the image `path` (a program path); `filesLeft` more are
  // listed after it, and more directories are to come when `moreDirectories`.
  // The line changes at most ten times a second.
  void starting(std::string_view path, int filesLeft, bool moreDirectories);
  // The walk is over: the line says so and stays.
  void finish();

  // The text for `done` of `total` images at `perSecond` (none when not
  // known yet), working on `shownName` (nothing at the end).
  static std::string text(long done, long total, bool more, double perSecond, std::string_view shownName);

 private:
  double elapsed();

  ProgressLine* line_;
  Console& console_;
  long done_ = 0;
  long total_ = 0;
  bool more_ = false;
  bool shown_ = false;
  double start_ = 0;
  double lastShown_ = 0;
};

}  // namespace quarvo
