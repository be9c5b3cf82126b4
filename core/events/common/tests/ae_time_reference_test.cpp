// The next firing time against a search of the test's own: random valid
// specifications at random instants (seeded), each answered by walking the
// days one by one and every second of a matching day, with the zone's rules
// taken from the C library (mktime and localtime_r).
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ae_time.h"

namespace {

struct Spec {
  bool hour[24] = {}, minute[60] = {}, second[60] = {}, weekday[7] = {}, day[32] = {}, month[13] = {};
  bool dayAll = false, weekdayAll = false;
  std::string text;
};

// One field: '*', a number, a range or a short list, with the values it allows.
std::string RandomField(std::mt19937& rng, int low, int high, bool* allowed, bool& all) {
  auto pick = [&](int lo) { return lo + static_cast<int>(rng() % static_cast<unsigned>(high - lo + 1)); };
  auto number = [&](int v) { return (rng() % 8 == 0 ? "0" : "") + std::to_string(v); };
  const unsigned shape = rng() % 10;
  all = shape < 4;
  if (all) {
    for (int v = low; v <= high; ++v) allowed[v] = true;
    return "*";
  }
  const int items = shape < 7 ? 1 : 1 + static_cast<int>(rng() % 3);
  std::string text;
  for (int i = 0; i < items; ++i) {
    if (i) text += ',';
    const int a = pick(low);
    if (rng() % 2) {
      const int b = a + static_cast<int>(rng() % static_cast<unsigned>(high - a + 1));
      for (int v = a; v <= b; ++v) allowed[v] = true;
      text += number(a) + "-" + number(b);
    } else {
      allowed[a] = true;
      text += number(a);
    }
  }
  return text;
}

Spec RandomSpec(std::mt19937& rng) {
  Spec s;
  bool unused;
  std::string hour = rng() % 4 == 0 ? "1-3" : RandomField(rng, 0, 23, s.hour, unused);
  if (hour == "1-3") s.hour[1] = s.hour[2] = s.hour[3] = true;  // the hours summer time moves
  std::string minute = RandomField(rng, 0, 59, s.minute, unused);
  std::string second = RandomField(rng, 0, 59, s.second, unused);
  std::string weekday = RandomField(rng, 0, 6, s.weekday, s.weekdayAll);
  std::string day = RandomField(rng, 1, 31, s.day, s.dayAll);
  bool monthAll;
  std::string month = RandomField(rng, 1, 12, s.month, monthAll);
  s.text = (rng() % 4 == 0 ? " \t" : "") + hour + ":" + minute + ":" + second + (rng() % 3 ? " " : " \t ") +
           weekday + "/" + day + "/" + month + (rng() % 5 == 0 ? " trailing words" : "");
  return s;
}

bool DayMatches(const Spec& s, const struct tm& date) {
  if (!s.month[date.tm_mon + 1]) return false;
  const bool byDay = s.day[date.tm_mday], byWeekday = s.weekday[date.tm_wday];
  if (s.dayAll) return s.weekdayAll || byWeekday;
  if (s.weekdayAll) return byDay;
  return byDay || byWeekday;
}

// The earliest instant whose local time is the given wall-clock time on the
// given date, found through mktime with either summer-time flag; -1 when
// the time does not exist that day.
time_t EarliestShowing(const struct tm& date, int h, int m, int s) {
  time_t best = -1;
  for (int dst = 0; dst <= 1; ++dst) {
    struct tm want = date;
    want.tm_hour = h;
    want.tm_min = m;
    want.tm_sec = s;
    want.tm_isdst = dst;
    struct tm probe = want;
    const time_t t = mktime(&probe);
    struct tm back;
    localtime_r(&t, &back);
    if (back.tm_year == date.tm_year && back.tm_mon == date.tm_mon && back.tm_mday == date.tm_mday &&
        back.tm_hour == h && back.tm_min == m && back.tm_sec == s && (best < 0 || t < best))
      best = t;
  }
  return best;
}

// Seconds since the epoch of a local date's midnight and its offset
// (mktime with the flag unknown: the date's own).
long OffsetAtLocal(const struct tm& date, int h, int m, int s) {
  struct tm t = date;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  time_t instant = mktime(&t);
  struct tm back;
  localtime_r(&instant, &back);
  return back.tm_gmtoff;
}

time_t Reference(const Spec& s, time_t now) {
  struct tm first;
  localtime_r(&now, &first);
  for (int d = 0; d < 9 * 366; ++d) {
    struct tm date {};  // the date d days after now's, normalised by timegm (no zone)
    date.tm_year = first.tm_year;
    date.tm_mon = first.tm_mon;
    date.tm_mday = first.tm_mday + d;
    date.tm_hour = 12;
    const time_t noonUtc = timegm(&date);
    if (!DayMatches(s, date)) continue;
    const time_t midnightUtc = noonUtc - 12 * 3600;  // the date's wall clock, counted like UTC
    const long startOffset = OffsetAtLocal(date, 0, 0, 0), endOffset = OffsetAtLocal(date, 23, 59, 59);
    for (int sec = 0; sec < 86400; ++sec) {
      const int h = sec / 3600, m = sec / 60 % 60, x = sec % 60;
      if (!s.hour[h] || !s.minute[m] || !s.second[x]) continue;
      time_t t;
      if (startOffset == endOffset) {
        t = midnightUtc + sec - startOffset;  // no change of the clock that day
      } else {
        t = EarliestShowing(date, h, m, x);
        if (t < 0) continue;
      }
      if (t > now) return t;
    }
  }
  return 0;
}

// Random instants from 2020 to 2040, a fifth of them within three hours of
// 01:00 UTC on the last Sunday of March or October (where Berlin's clock changes).
time_t RandomInstant(std::mt19937& rng) {
  struct tm from {};
  from.tm_year = 120;
  from.tm_mday = 1;
  const time_t start = timegm(&from);
  if (rng() % 5) return start + static_cast<time_t>(rng() % (21u * 365 * 86400));
  struct tm change {};
  change.tm_year = 120 + static_cast<int>(rng() % 21);
  change.tm_mon = rng() % 2 ? 2 : 9;
  change.tm_mday = 31;
  change.tm_hour = 1;
  time_t t = timegm(&change);
  struct tm back;
  gmtime_r(&t, &back);
  t -= back.tm_wday * 86400;  // back to the Sunday
  return t - 3 * 3600 + static_cast<time_t>(rng() % (6 * 3600));
}

void CompareWithReference(const char* zone, int cases, unsigned seed) {
  setenv("TZ", zone, 1);
  tzset();
  std::mt19937 rng(seed);
  int compared = 0, refused = 0;
  while (compared < cases) {
    const Spec spec = RandomSpec(rng);
    GXAETime time;
    if (time.ValidateTime(spec.text.c_str()) != GX_OK) {
      // Only a specification whose days never exist in its months is refused.
      ASSERT_EQ(Reference(spec, RandomInstant(rng)), 0) << "refused: \"" << spec.text << '"';
      ++refused;
      continue;
    }
    const time_t now = RandomInstant(rng);
    const time_t expected = Reference(spec, now);
    ASSERT_NE(expected, 0) << '"' << spec.text << '"';
    ASSERT_EQ(time.CalcNextTimeout(now), expected) << zone << " \"" << spec.text << "\" after " << now;
    ++compared;
  }
  EXPECT_GT(refused, 0) << "the generator makes some specifications that never fire";
  unsetenv("TZ");
  tzset();
}

TEST(AETimeReference, RandomSpecificationsInBerlin) { CompareWithReference("Europe/Berlin", 10000, 20240331); }

TEST(AETimeReference, RandomSpecificationsInUtc) { CompareWithReference("UTC", 2000, 7); }

}  // namespace
