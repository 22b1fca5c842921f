#pragma once
// The time of day, for the window of the prompt between files, and the
// local date and time, for the records a run keeps (the fix's log).

namespace quarvo {

// A moment as the local calendar and clock give it.
struct LocalTime {
  int year = 1970;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;
  int second = 0;  // 0-60 (a leap second)
  bool operator==(const LocalTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with fractions.
  virtual double secondsSinceMidnight() = 0;
  // The date and the time of day, to the second.
  virtual LocalTime localTime() = 0;
};

}  // namespace quarvo
