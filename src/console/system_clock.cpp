/*
 * Reads the real-time clock and splits it into local calendar fields.
 */
#include "console/system_clock.h"

#include <ctime>

namespace quarvo {

double SystemClock::secondsSinceMidnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // 13:30:15 and half a second gives 46800 + 1800 + 15 + 0.5 = 48615.5.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

LocalTime SystemClock::localTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace quarvo
