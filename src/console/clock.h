#pragma once
// The time of day, for the window of the prompt between files.

namespace quarvo {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with fractions.
  virtual double secondsSinceMidnight() = 0;
};

}  // namespace quarvo
