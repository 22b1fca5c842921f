/*
 * Draws a progress line as a walk takes images one after another and leaves a final count at its
 * end. starting() redraws only when enough time has passed since the last draw, and counts its
 * image either way; finish() draws nothing if no line was ever shown. Times are seconds since the
 * first image.
 */
#include "driver/walk_progress.h"

#include <cmath>

#include "fixer/fix_log.h"

namespace quarvo {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kShortestGap = 0.1;  // between two changes of the line
constexpr double kRateAfter = 0.5;    // a rate over less time says little

}  // namespace

std::string WalkProgress::text(long done, long total, bool more, double perSecond, std::string_view shownName) {
  std::string line = std::to_string(done) + " of " + std::to_string(total) + (more ? "+" : "") + " images";
  if (perSecond > 0) line += ", " + std::to_string(std::lround(perSecond)) + " per second";
  if (!shownName.empty()) line += ": " + std::string(shownName);
  return line;
}

double WalkProgress::elapsed() {
  const double seconds = console_.timerSeconds() - start_;
  // A clock that restarted at midnight gives a negative difference: start 86390, now 5 is -86385,
  // and 86400 more makes 15.
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

void WalkProgress::starting(std::string_view path, int filesLeft, bool moreDirectories) {
  if (!line_) return;
  if (!shown_ && done_ == 0) start_ = console_.timerSeconds();
  total_ = std::max(total_, done_ + 1 + filesLeft);
  more_ = moreDirectories;
  const double now = elapsed();
  if (!shown_ || now - lastShown_ >= kShortestGap) {
    const double rate = now >= kRateAfter ? static_cast<double>(done_) / now : 0;
    line_->show(text(done_, total_, more_, rate, hostPathText(path)));
    shown_ = true;
    lastShown_ = now;
  }
  // Counted after drawing, so the line tells the images finished before this one.
  ++done_;
}

void WalkProgress::finish() {
  if (!line_ || !shown_) return;
  const double now = elapsed();
  line_->show(text(done_, done_, false, now >= kRateAfter ? static_cast<double>(done_) / now : 0, {}));
  line_->finish();
  shown_ = false;
}

}  // namespace quarvo
