#include "ui/continue_window.h"

#include <cmath>
#include <string>

#include "ui/markup.h"

namespace quarvo {
namespace {

constexpr double kSecondsPerDay = 86400.0;

bool isQuitKey(const std::string& key) { return key == "\x1b" || key == "q" || key == "Q"; }

// Seconds from one clock reading to a later one; the time of day starts again
// at midnight.
double secondsSince(double start, double now) {
  const double elapsed = now - start;
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace

bool continueWindow(Console& console, bool waitForKey, AfterPause after) {
  const bool page = after == AfterPause::kNextPage;
  if (waitForKey) {
    showMarkup(console, page ? "`0Press ['EESC'F] or ['EQ'F] to quit or any other key to see the rest."
                             : "`0Press ['EESC'F] or ['EQ'F] to quit or any other key to continue with the next file.");
    while (true) {
      const std::string key = console.waitKey(-1);
      if (!key.empty()) return isQuitKey(key);
      if (console.inputEnded()) return false;
    }
  }
  // The window closes when the clock, rounded to whole seconds, has moved on
  // by 2 from its rounded start: between 1 and 2 seconds. It is measured as a
  // duration, so it ends when the clock passes midnight too.
  const double start = console.timerSeconds();
  const double window = std::nearbyint(start) + 1.5 - start;
  showMarkup(console, page ? "`0Press ['EESC'F] or ['EQ'F] within 2 seconds to quit or any other key to see the rest."
                           : "`0Press ['EESC'F] or ['EQ'F] within 2 seconds to quit or any other key to continue.");
  for (double waited = 0; waited < window; waited = secondsSince(start, console.timerSeconds())) {
    const std::string key = console.waitKey(window - waited);
    if (!key.empty()) return isQuitKey(key);
    if (console.inputEnded()) break;
  }
  return false;
}

}  // namespace quarvo
