#pragma once
// The time of day and the date from the system clock, in the local time zone.

#include "console/clock.h"

namespace quarvo {

class SystemClock final : public Clock {
 public:
  // Seconds since local midnight, with fractions: 0 <= s < 86401 (a leap
  // second may show as 60).
  double secondsSinceMidnight() override;
  LocalTime localTime() override;
};

}  // namespace quarvo
