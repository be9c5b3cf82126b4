#include "calendar.h"

namespace gx::eval {
namespace {

// Days from 1970-01-01 to the given civil date (month 1-12), any year.
long DaysFromCivil(long y, long m, long d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int DayOfWeek(uint16_t year, uint16_t month, uint16_t day) {
  const bool early = month <= 2;  // January and February count as months 11 and 12 of the year before
  const long m = early ? month + 10 : month - 2;
  long c = year / 100;
  long y = year % 100;
  if (early) {
    if (y == 0) {
      y = 99;
      --c;
    } else {
      --y;
    }
  }
  // trunc(2.6 m - 0.2), in integers so that no rounding of 2.6 can matter.
  long w = day + (26 * m - 2) / 10 - 2 * c + y + y / 4 + c / 4;
  w %= 7;
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

int DayOfYear(long tmYear, long tmMon, long tmMday) {
  long year = 1900 + tmYear + FloorDiv(tmMon, 12);
  const long month = tmMon - 12 * FloorDiv(tmMon, 12) + 1;
  const long days = DaysFromCivil(year, month, 1) + tmMday - 1;
  // The year the normalised day falls in.
  while (days < DaysFromCivil(year, 1, 1)) --year;
  while (days >= DaysFromCivil(year + 1, 1, 1)) ++year;
  return static_cast<int>(days - DaysFromCivil(year, 1, 1));
}

}  // namespace gx::eval
