// Calendar arithmetic of the date formatter: day of week and day of year in
// the proleptic Gregorian calendar, computed without the C library's time
// functions (which follow the process's time zone and daylight saving).
#pragma once

#include <cstdint>

namespace gx::eval {

// 1 for Sunday ... 7 for Saturday.
int DayOfWeek(uint16_t year, uint16_t month, uint16_t day);

// The 0-based day of the year of tm-style fields (years since 1900, month
// 0-11, day of month), after normalising them the way mktime does: day 0 is
// the last day of the month before, month 12 is January of the next year.
int DayOfYear(long tmYear, long tmMon, long tmMday);

}  // namespace gx::eval
