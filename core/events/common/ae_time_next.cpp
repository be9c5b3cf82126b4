// The next firing time of a checked specification.
//
// The search runs on local wall-clock time, counted in seconds like UTC
// (wall = instant + the zone's offset at that instant), field by field: the
// next listed second, minute and hour of the day, else the first listed time
// of the next matching day, found month by month from the field masks. Only
// then is the wall-clock time turned into an instant, from the zone's offsets
// a day before and after it (tm_gmtoff: glibc has no altzone), which tells a
// time that exists once, twice (summer time ending: the earlier, summer-time
// instant is taken) or not at all (summer time beginning: the search goes on
// after the skipped hour).
#include <climits>

#include "ae_time.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int64_t kDay = 86400;

// Days since 1970-01-01 of a Gregorian date (month 1-12), and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int64_t year;
  unsigned month;  // 1-12
  unsigned day;    // 1-31
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// 0 = Sunday; 1970-01-01 was a Thursday.
unsigned WeekdayOf(int64_t days) { return static_cast<unsigned>(((days % 7) + 11) % 7); }

bool IsLeap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

unsigned DaysIn(int64_t year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeap(year));
}

// The lowest set bit at or above `from`; -1 when there is none.
int NextBit(uint64_t mask, unsigned from) {
  if (from >= 64) return -1;
  const uint64_t rest = mask & (~0ull << from);
  return rest ? __builtin_ctzll(rest) : -1;
}

// Whether a day matches, given whether its day of month and its weekday are listed.
bool DayRule(const GXAETimeMasks& m, bool dayListed, bool weekdayListed) {
  if (m.dayAll) return m.weekdayAll || weekdayListed;
  if (m.weekdayAll) return dayListed;
  return dayListed || weekdayListed;
}

// The first matching day of the month at or after `day` (whose weekday is
// `weekday`), or 0 when none is left in the month.
unsigned FirstDayInMonth(const GXAETimeMasks& m, unsigned day, unsigned weekday, unsigned monthDays) {
  if (day > monthDays) return 0;
  int byDay = -1;
  if (!m.dayAll) {
    byDay = NextBit(m.day, day);
    if (byDay > static_cast<int>(monthDays)) byDay = -1;
  }
  int byWeekday = -1;
  if (!m.weekdayAll) {
    for (unsigned k = 0; k < 7; ++k) {
      if (m.weekday >> ((weekday + k) % 7) & 1) {
        if (day + k <= monthDays) byWeekday = static_cast<int>(day + k);
        break;
      }
    }
  }
  int found;
  if (m.dayAll && m.weekdayAll) found = static_cast<int>(day);
  else if (m.dayAll) found = byWeekday;
  else if (m.weekdayAll) found = byDay;
  else if (byDay < 0) found = byWeekday;
  else if (byWeekday < 0) found = byDay;
  else found = byDay < byWeekday ? byDay : byWeekday;
  return found < 0 ? 0 : static_cast<unsigned>(found);
}

// Days since the epoch of the first matching date at or after `days`; -1
// when none comes within nine years (a checked specification always fires
// within eight: February 29 alone waits longest).
int64_t NextMatchingDay(const GXAETimeMasks& m, int64_t days) {
  Civil c = CivilFromDays(days);
  unsigned weekday = WeekdayOf(days);
  unsigned day = c.day;
  for (int months = 0; months < 12 * 9 + 1; ++months) {
    const unsigned monthDays = DaysIn(c.year, c.month);
    if (m.month >> c.month & 1) {
      if (unsigned found = FirstDayInMonth(m, day, weekday, monthDays))
        return DaysFromCivil(c.year, c.month, found);
    }
    if (day <= monthDays) weekday = (weekday + (monthDays - day + 1)) % 7;
    day = 1;
    if (++c.month > 12) {
      c.month = 1;
      ++c.year;
    }
  }
  return -1;
}

// Seconds of the day of the first listed time at or after `second` of the
// day; -1 when none is left in the day.
int NextTimeOfDay(const GXAETimeMasks& m, int second) {
  const unsigned h = static_cast<unsigned>(second / 3600), mi = static_cast<unsigned>(second / 60 % 60),
                 s = static_cast<unsigned>(second % 60);
  const int firstSecond = NextBit(m.second, 0), firstMinute = NextBit(m.minute, 0);
  if (m.hour >> h & 1) {
    if (m.minute >> mi & 1) {
      int s2 = NextBit(m.second, s);
      if (s2 >= 0) return static_cast<int>(h * 3600 + mi * 60) + s2;
    }
    int mi2 = NextBit(m.minute, mi + 1);
    if (mi2 >= 0) return static_cast<int>(h * 3600) + mi2 * 60 + firstSecond;
  }
  int h2 = NextBit(m.hour, h + 1);
  if (h2 >= 0) return h2 * 3600 + firstMinute * 60 + firstSecond;
  return -1;
}

bool DayMatches(const GXAETimeMasks& m, int64_t days) {
  const Civil c = CivilFromDays(days);
  const unsigned weekday = WeekdayOf(days);
  return (m.month >> c.month & 1) && DayRule(m, m.day >> c.day & 1, m.weekday >> weekday & 1);
}

// The first matching wall-clock second at or after `wall`; -1 when none.
int64_t NextMatchingWall(const GXAETimeMasks& m, int64_t wall) {
  const int64_t days = FloorDiv(wall, kDay);
  const int second = static_cast<int>(wall - days * kDay);
  if (DayMatches(m, days)) {
    const int t = NextTimeOfDay(m, second);
    if (t >= 0) return days * kDay + t;
  }
  const int64_t next = NextMatchingDay(m, days + 1);
  if (next < 0) return -1;
  return next * kDay + NextTimeOfDay(m, 0);
}

long OffsetAt(int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

// The first instant in (lo, hi] whose offset is `offset` (lo's is another).
int64_t FirstInstantWithOffset(int64_t lo, int64_t hi, long offset) {
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (OffsetAt(mid) == offset) hi = mid;
    else lo = mid;
  }
  return hi;
}

// What a wall-clock time is as an instant.
struct Resolved {
  bool exists;
  int64_t instant;  // the earliest instant showing that wall-clock time
  int64_t resume;   // where the search goes on when `instant` is not wanted
};

Resolved ResolveWall(int64_t wall) {
  const long before = OffsetAt(wall - kDay), after = OffsetAt(wall + kDay);
  if (before == after) return {true, wall - before, wall + 1};
  const int64_t tBefore = wall - before, tAfter = wall - after;
  const bool validBefore = OffsetAt(tBefore) == before, validAfter = OffsetAt(tAfter) == after;
  if (validBefore && validAfter) {
    // Summer time ends: the time shows twice. The earlier showing is the one
    // that fires; once it has passed, the search resumes after the repeated range.
    const int64_t change = FirstInstantWithOffset(tBefore, tAfter, after);
    return {true, tBefore < tAfter ? tBefore : tAfter, change + (before > after ? before : after)};
  }
  if (validBefore) return {true, tBefore, wall + 1};
  if (validAfter) return {true, tAfter, wall + 1};
  // Summer time begins: the time never shows; go on where the clock resumes.
  const int64_t change = FirstInstantWithOffset(tAfter, tBefore, after);
  return {false, 0, change + after};
}

}  // namespace

int NextVal(int value, const char* field) {
  if (!field || *field == '*') return value;
  unsigned long smallest = ULONG_MAX, above = ULONG_MAX;
  const char* p = field;
  while (IsDigit(*p)) {
    const unsigned long a = ScanNumber(p, &p);
    unsigned long b = a;
    if (*p == '-' && IsDigit(p[1])) b = ScanNumber(p + 1, &p);
    if (value >= 0 && a <= static_cast<unsigned long>(value) && static_cast<unsigned long>(value) <= b) return value;
    if (a < smallest) smallest = a;
    if ((value < 0 || a > static_cast<unsigned long>(value)) && a < above) above = a;
    if (*p != ',') break;
    ++p;
  }
  if (above != ULONG_MAX) return static_cast<int>(above);
  if (smallest != ULONG_MAX) return static_cast<int>(smallest);
  return value;
}

int MonthDays(int month, int year) {
  if (month < 0 || month > 11) return 0;
  return static_cast<int>(DaysIn(static_cast<int64_t>(year) + 1900, static_cast<unsigned>(month) + 1));
}

int DiffDays(int month1, int day1, int year1, int month2, int day2, int year2) {
  if (month1 < 0 || month1 > 11 || month2 < 0 || month2 > 11) return 0;
  if (month1 == month2 && day1 == day2 && year1 == year2) return 0;
  if (month1 == month2 && day2 > day1) return day2 - day1 - 1;
  int days = MonthDays(month1, year1) - day1;
  int month = month1, year = year1;
  for (;;) {
    if (++month == 12) {
      month = 0;
      ++year;
    }
    if (month == month2) break;
    days += MonthDays(month, year);
  }
  return days + day2 - 1;
}

time_t GXAENextFiring(const GXAETimeMasks& m, time_t now) {
  if (!m.hour || !m.minute || !m.second || !m.month || (!m.dayAll && !m.day) || (!m.weekdayAll && !m.weekday))
    return 0;
  const int64_t start = static_cast<int64_t>(now) + 1;
  int64_t wall = start + OffsetAt(start);
  // Each round passes over one change of the clock; two are never a day apart.
  for (int round = 0; round < 4; ++round) {
    const int64_t found = NextMatchingWall(m, wall);
    if (found < 0) return 0;
    const Resolved r = ResolveWall(found);
    if (r.exists && r.instant > now) return static_cast<time_t>(r.instant);
    wall = r.resume > found ? r.resume : found + 1;
  }
  return 0;
}
