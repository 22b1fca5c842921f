#pragma once
// A clock that moves only when told to: tests never wait for real time, and
// the dates they see are the ones they set.

#include <cmath>

#include "console/clock.h"

namespace quarvo {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double secondsSinceMidnight = 36000.0) : now_(secondsSinceMidnight) {}
  double secondsSinceMidnight() override { return now_; }
  // The date set (2024-01-01 unless told otherwise; it moves on at each
  // midnight the clock passes) and the time of day, whole seconds.
  LocalTime localTime() override;
  // Moves the clock on, wrapping at midnight as the time of day does.
  void advance(double seconds) {
    days_ += static_cast<long>(std::floor((now_ + seconds) / 86400.0));
    now_ = std::fmod(now_ + seconds, 86400.0);
    if (now_ < 0) now_ += 86400.0;
  }
  void set(double secondsSinceMidnight) { now_ = secondsSinceMidnight; }
  // REQUIRES: a real date of the Gregorian calendar.
  void setDate(int year, int month, int day) { days_ = daysFromCivil(year, month, day); }

 private:
  // Days since 1970-01-01 of a date, and back (the proleptic Gregorian calendar).
  static long daysFromCivil(int year, int month, int day) {
    const long y = year - (month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  }

  double now_;
  long days_ = daysFromCivil(2024, 1, 1);
};

inline LocalTime VirtualClock::localTime() {
  const long z = days_ + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  const int seconds = static_cast<int>(std::floor(now_));
  return LocalTime{year, month, static_cast<int>(doy - (153 * mp + 2) / 5 + 1), seconds / 3600, seconds / 60 % 60,
                   seconds % 60};
}

}  // namespace quarvo
