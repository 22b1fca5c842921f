#pragma once
// A clock that moves only when told to: tests never wait for real time.

#include <cmath>

#include "console/clock.h"

namespace quarvo {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double secondsSinceMidnight = 36000.0) : now_(secondsSinceMidnight) {}
  double secondsSinceMidnight() override { return now_; }
  // Moves the clock on, wrapping at midnight as the time of day does.
  void advance(double seconds) { now_ = std::fmod(now_ + seconds, 86400.0); }
  void set(double secondsSinceMidnight) { now_ = secondsSinceMidnight; }

 private:
  double now_;
};

}  // namespace quarvo
