// The next firing time of a specification, in UTC and in a zone with summer
// time. Instants are written as local wall-clock time with the zone's offset.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "ae_time.h"

namespace {

// "2024-03-31 01:59:59 +0100" as seconds since the epoch.
time_t At(const char* text) {
  struct tm tm {};
  char sign = '+';
  int offset = 0;
  int n = std::sscanf(text, "%d-%d-%d %d:%d:%d %c%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                      &tm.tm_min, &tm.tm_sec, &sign, &offset);
  EXPECT_EQ(n, 8) << text;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const long seconds = (offset / 100) * 3600 + (offset % 100) * 60;
  return timegm(&tm) - (sign == '-' ? -seconds : seconds);
}

std::string Show(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &tm);
  return text;
}

class ZoneTest : public ::testing::Test {
 protected:
  void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
};

struct NextCase {
  const char* zone;
  const char* spec;
  const char* now;
  const char* expected;
};

const NextCase kNext[] = {
    // Every second.
    {"UTC", "*:*:* */*/*", "2024-03-05 10:00:00 +0000", "2024-03-05 10:00:01 +0000"},
    {"Europe/Berlin", "*:*:* */*/*", "2024-12-31 23:59:59 +0100", "2025-01-01 00:00:00 +0100"},
    // Midnight on the 1st, asked at midnight on the 1st (in Berlin across the change to summer time).
    {"UTC", "0:0:0 */1/*", "2024-03-01 00:00:00 +0000", "2024-04-01 00:00:00 +0000"},
    {"Europe/Berlin", "0:0:0 */1/*", "2024-03-01 00:00:00 +0100", "2024-04-01 00:00:00 +0200"},
    // A later hour restarts the lower fields; a wrapped hour carries into the next day.
    {"UTC", "10:*:* */*/*", "2024-05-06 09:15:40 +0000", "2024-05-06 10:00:00 +0000"},
    {"Europe/Berlin", "10:*:* */*/*", "2024-05-06 09:15:40 +0200", "2024-05-06 10:00:00 +0200"},
    {"UTC", "0,12:0:0 */*/*", "2024-05-06 12:30:00 +0000", "2024-05-07 00:00:00 +0000"},
    {"Europe/Berlin", "0,12:0:0 */*/*", "2024-05-06 12:00:00 +0200", "2024-05-07 00:00:00 +0200"},
    {"UTC", "*:0,30:0 1-5/*/*", "2024-05-10 23:45:00 +0000", "2024-05-13 00:00:00 +0000"},  // Friday -> Monday
    // A day that the month lacks: 31 asked on 30 April.
    {"UTC", "0:0:0 */31/*", "2024-04-30 08:00:00 +0000", "2024-05-31 00:00:00 +0000"},
    {"Europe/Berlin", "0:0:0 */31/*", "2024-04-30 08:00:00 +0200", "2024-05-31 00:00:00 +0200"},
    // Monday or the 13th, whichever comes first.
    {"UTC", "0:0:0 1/13/*", "2024-06-11 00:00:00 +0000", "2024-06-13 00:00:00 +0000"},
    {"UTC", "0:0:0 1/13/*", "2024-06-14 00:00:00 +0000", "2024-06-17 00:00:00 +0000"},
    {"Europe/Berlin", "0:0:0 1/13/*", "2024-06-30 12:00:00 +0200", "2024-07-01 00:00:00 +0200"},
    // 29 February by the Gregorian rule: 2100 has none.
    {"UTC", "0:0:0 */29/2", "2097-01-01 00:00:00 +0000", "2104-02-29 00:00:00 +0000"},
    {"Europe/Berlin", "0:0:0 */29/2", "2096-02-29 00:00:00 +0100", "2104-02-29 00:00:00 +0100"},
    {"UTC", "0:0:0 */29/2", "2023-05-01 00:00:00 +0000", "2024-02-29 00:00:00 +0000"},
    // Month lists without the current month, also across the year's end.
    {"UTC", "*:*:* */*/6,8", "2024-03-15 10:00:00 +0000", "2024-06-01 00:00:00 +0000"},
    {"Europe/Berlin", "12:30:15 */*/1", "2024-12-15 10:00:00 +0100", "2025-01-01 12:30:15 +0100"},
    {"UTC", "0:0:0 1/*/2", "2024-03-15 10:00:00 +0000", "2025-02-03 00:00:00 +0000"},
    // Summer time begins (02:00 -> 03:00): 02:30 does not exist that day.
    {"Europe/Berlin", "2:30:0 */*/*", "2024-03-31 01:00:00 +0100", "2024-04-01 02:30:00 +0200"},
    {"Europe/Berlin", "*:*:* */*/*", "2024-03-31 01:59:59 +0100", "2024-03-31 03:00:00 +0200"},
    {"Europe/Berlin", "*:0,30:0 */*/*", "2024-03-31 01:45:00 +0100", "2024-03-31 03:00:00 +0200"},
    {"UTC", "2:30:0 */*/*", "2024-03-31 01:00:00 +0000", "2024-03-31 02:30:00 +0000"},
    // Summer time ends (03:00 -> 02:00): the repeated hour fires once, in summer time.
    {"Europe/Berlin", "2:30:0 */*/*", "2024-10-27 01:00:00 +0200", "2024-10-27 02:30:00 +0200"},
    {"Europe/Berlin", "2:30:0 */*/*", "2024-10-27 02:30:00 +0200", "2024-10-28 02:30:00 +0100"},
    {"Europe/Berlin", "2:30:0 */*/*", "2024-10-27 02:10:00 +0100", "2024-10-28 02:30:00 +0100"},
    {"Europe/Berlin", "*:30:0 */*/*", "2024-10-27 02:30:00 +0200", "2024-10-27 03:30:00 +0100"},
    {"Europe/Berlin", "*:*:* */*/*", "2024-10-27 02:59:59 +0200", "2024-10-27 03:00:00 +0100"},
    {"Europe/Berlin", "*:*:* */*/*", "2024-10-27 02:15:00 +0100", "2024-10-27 03:00:00 +0100"},
};

TEST_F(ZoneTest, NextFiringTable) {
  for (const NextCase& c : kNext) {
    SetZone(c.zone);
    GXAETime time;
    ASSERT_EQ(time.ValidateTime(c.spec), GX_OK) << c.spec;
    const time_t got = time.CalcNextTimeout(At(c.now));
    EXPECT_EQ(got, At(c.expected)) << c.zone << " \"" << c.spec << "\" after " << c.now << ": got " << Show(got)
                                   << ", expected " << c.expected;
    // The first generation computes the same from its record.
    std::string text = c.spec;
    AETime record{};
    ASSERT_EQ(ValidateTime(text.data(), &record), GX_OK);
    EXPECT_EQ(GXAECalcNextTimeout(record, At(c.now)), got) << c.spec;
  }
}

// Asked again at each firing, a specification walks its firings in order.
TEST_F(ZoneTest, SuccessiveFiringsAcrossTheYear) {
  SetZone("Europe/Berlin");
  GXAETime time;
  ASSERT_EQ(time.ValidateTime("2:30:0 0/*/3,10"), GX_OK);  // Sundays of March and October
  time_t t = At("2024-03-01 00:00:00 +0100");
  std::string seen;
  for (int i = 0; i < 10; ++i) {
    t = time.CalcNextTimeout(t);
    seen += Show(t).substr(5, 5) + Show(t).substr(19) + " ";
  }
  // 31 March is the day of the change: no 02:30 that Sunday.
  EXPECT_EQ(seen, "03-03 +0100 03-10 +0100 03-17 +0100 03-24 +0100 10-06 +0200 10-13 +0200 10-20 +0200 "
                  "10-27 +0200 03-02 +0100 03-09 +0100 ");
}

}  // namespace
