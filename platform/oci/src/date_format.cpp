/*
 * Checks, reads and writes dates held as DateFields, in three forms: fixed text such as
 * "2024-02-29 13:05:00", a seven-byte binary form, and text read under a caller's format model.
 * The readers fill a local or check first and assign the result only once everything has passed,
 * so a failed read leaves the caller's date as it was. valid_date is the shared range check,
 * except in the exact text reader, which makes its own tests to stay quick. The writers check
 * nothing and expect fields already in range.
 */
#include "date_format.h"

#include "ora_codes.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace gxoci {
namespace {

// Century years are leap only when divisible by 400: 1900 is not, 2000 is.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be known to be 1 to 12, as it indexes the table.
int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Reads exactly `width` digits (or at most `width` when `exact` is false).
bool read_number(const char*& p, const char* end, int width, bool exact, int& out) {
  int v = 0, k = 0;
  while (p < end && k < width && std::isdigit(static_cast<unsigned char>(*p))) v = v * 10 + (*p++ - '0'), ++k;
  // No digits at all is a failure even when `exact` is false. On failure `out` is untouched but
  // `p` may have moved, so callers give up at once.
  if (k == 0 || (exact && k != width)) return false;
  out = v;
  return true;
}

const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// Only `s` is uppercased, so `word` must be given in capitals. `at` must not exceed the size of
// `s`, or the unsigned subtraction wraps.
bool starts_with_ci(const std::string& s, size_t at, const char* word) {
  const size_t n = std::strlen(word);
  if (s.size() - at < n) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(s[at + k])) != word[k]) return false;
  return true;
}

// 1 to 12 for a month's name: its first three letters, or (for MONTH) the
// whole name; case is ignored.
int month_from_word(const std::string& word, bool full) {
  for (int m = 0; m < 12; ++m) {
    const std::string name = kMonths[m];
    // With `full`, "MAR" and "MARCH" both fit, but "SEPT" is neither three letters nor the whole
    // name and gives 0.
    const bool length_fits = word.size() == 3 || (full && word.size() == name.size());
    if (length_fits && starts_with_ci(word, 0, name.substr(0, word.size()).c_str())) return m + 1;
  }
  return 0;
}

}  // namespace

// The month is tested before the day because days_in_month relies on it.
bool valid_date(const DateFields& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= days_in_month(d.year, d.month) && d.hour >= 0 && d.hour < 24 && d.minute >= 0 &&
         d.minute < 60 && d.second >= 0 && d.second < 60;
}

bool parse_date_text_exact(const char* p, size_t n, DateFields& out) {
  // The length comes first, so the fixed positions are read only when all 19 characters exist.
  if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':') return false;
  bool ok = true;
  auto two = [&](int at) {
    // A character below '0' wraps to a large unsigned value, so the single test against 9 rejects
    // characters on either side of the digits.
    const unsigned hi = static_cast<unsigned>(p[at] - '0'), lo = static_cast<unsigned>(p[at + 1] - '0');
    ok = ok && hi <= 9 && lo <= 9;
    return static_cast<int>(hi * 10 + lo);
  };
  const int year = two(0) * 100 + two(2), month = two(5), day = two(8);
  const int hour = two(11), minute = two(14), second = two(17);
  if (!ok || year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  // Every month has 28 days, so the table and leap year are consulted only for later days.
  if (day > 28 && day > days_in_month(year, month)) return false;
  out.year = year;
  out.month = month;
  out.day = day;
  out.hour = hour;
  out.minute = minute;
  out.second = second;
  return true;
}

bool parse_date_text(const char* p, size_t n, DateFields& out) {
  // Text that misses the fixed layout gets the slower reading below, which allows outer blanks, a
  // 'T' separator, and a missing time or missing seconds. Digits of a fraction of a second are
  // skipped and dropped.
  if (parse_date_text_exact(p, n, out)) return true;
  const char* end = p + n;
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  DateFields d;
  if (!read_number(p, end, 4, true, d.year) || p == end || *p++ != '-') return false;
  if (!read_number(p, end, 2, true, d.month) || p == end || *p++ != '-') return false;
  if (!read_number(p, end, 2, true, d.day)) return false;
  if (p < end) {
    if (*p != ' ' && *p != 'T') return false;
    ++p;
    if (!read_number(p, end, 2, true, d.hour) || p == end || *p++ != ':') return false;
    if (!read_number(p, end, 2, true, d.minute)) return false;
    if (p < end) {
      if (*p++ != ':' || !read_number(p, end, 2, true, d.second)) return false;
      if (p < end && *p == '.') {
        ++p;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
      }
    }
  }
  if (p != end || !valid_date(d)) return false;
  out = d;
  return true;
}

std::string date_text(const DateFields& d) {
  std::string out;
  write_date_text(d, out);
  return out;
}

void write_date_text(const DateFields& d, std::string& out) {
  // The remainders cap each field at its printed width. In C++ a remainder keeps the sign of the
  // dividend, so a negative field is still negative here and the loop catches it.
  const int fields[6] = {d.year % 10000, d.month % 100, d.day % 100, d.hour % 100, d.minute % 100, d.second % 100};
  for (int f : fields) {
    if (f < 0) {  // not a date the library stores; written as printf would
      char buf[64];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", fields[0], fields[1], fields[2], fields[3],
                    fields[4], fields[5]);
      out = buf;
      return;
    }
  }
  // The buffer has no terminator, hence the explicit size in the assign. `put` fills from the last
  // digit back, so 7 in two digits becomes "07".
  char buf[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
  auto put = [&](int at, int value, int digits) {
    for (int k = digits - 1; k >= 0; --k, value /= 10) buf[at + k] = static_cast<char>('0' + value % 10);
  };
  put(0, fields[0], 4);
  put(5, fields[1], 2);
  put(8, fields[2], 2);
  put(11, fields[3], 2);
  put(14, fields[4], 2);
  put(17, fields[5], 2);
  out.assign(buf, sizeof buf);
}

void date_to_bytes(const DateFields& d, uint8_t out[7]) {
  // Century and year of century are stored plus 100, and the time fields plus 1: 2024 gives 120
  // and 124, and midnight gives 1, 1, 1.
  out[0] = static_cast<uint8_t>(d.year / 100 + 100);
  out[1] = static_cast<uint8_t>(d.year % 100 + 100);
  out[2] = static_cast<uint8_t>(d.month);
  out[3] = static_cast<uint8_t>(d.day);
  out[4] = static_cast<uint8_t>(d.hour + 1);
  out[5] = static_cast<uint8_t>(d.minute + 1);
  out[6] = static_cast<uint8_t>(d.second + 1);
}

bool date_from_bytes(const uint8_t in[7], DateFields& out) {
  DateFields d;
  d.year = (in[0] - 100) * 100 + (in[1] - 100);
  d.month = in[2];
  d.day = in[3];
  d.hour = in[4] - 1;
  d.minute = in[5] - 1;
  d.second = in[6] - 1;
  // Seven zero bytes decode to year -10100 and are refused here.
  if (!valid_date(d)) return false;
  out = d;
  return true;
}

int to_date(const std::string& text, const std::string& format, DateFields& out) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateFields d;
  // A format that names no year or month takes them from the local clock, and the day defaults to
  // the 1st.
  d.year = local.tm_year + 1900;
  d.month = local.tm_mon + 1;
  d.day = 1;
  int pm = -1;  // -1: no meridian; 0 AM; 1 PM
  bool twelve_hour = false;
  const char* p = text.data();
  const char* end = p + text.size();
  size_t f = 0;
  auto skip_blanks = [&] {
    while (p < end && *p == ' ') ++p;
  };
  while (f < format.size()) {
    const char fc = format[f];
    // Elements are matched by prefix, so longer ones must be tried before shorter ones: YYYY
    // before YY, MONTH before MON, HH24 before HH. Reading stops at the element's width, so
    // "20240229" splits correctly under YYYYMMDD.
    if (starts_with_ci(format, f, "YYYY") || starts_with_ci(format, f, "RRRR")) {
      skip_blanks();
      if (!read_number(p, end, 4, false, d.year)) return kBadDate;
      f += 4;
    } else if (starts_with_ci(format, f, "YY") || starts_with_ci(format, f, "RR")) {
      skip_blanks();
      int yy;
      if (!read_number(p, end, 2, false, yy)) return kBadDate;
      // RR puts 49 in 2049 and 50 in 1950. YY keeps the century already in `d.year`, which is the
      // current one unless an earlier element set it.
      d.year = starts_with_ci(format, f, "RR") ? (yy < 50 ? 2000 + yy : 1900 + yy) : (d.year / 100) * 100 + yy;
      f += 2;
    } else if (starts_with_ci(format, f, "MONTH") || starts_with_ci(format, f, "MON")) {
      const bool full = starts_with_ci(format, f, "MONTH");
      skip_blanks();
      std::string word;
      while (p < end && std::isalpha(static_cast<unsigned char>(*p))) word.push_back(*p++);
      const int month = month_from_word(word, full);
      if (!month) return kBadDate;
      d.month = month;
      f += full ? 5 : 3;
    } else if (starts_with_ci(format, f, "MM")) {
      skip_blanks();
      if (!read_number(p, end, 2, false, d.month)) return kBadDate;
      f += 2;
    } else if (starts_with_ci(format, f, "MI")) {
      skip_blanks();
      if (!read_number(p, end, 2, false, d.minute)) return kBadDate;
      f += 2;
    } else if (starts_with_ci(format, f, "DD")) {
      skip_blanks();
      if (!read_number(p, end, 2, false, d.day)) return kBadDate;
      f += 2;
    } else if (starts_with_ci(format, f, "HH24")) {
      skip_blanks();
      if (!read_number(p, end, 2, false, d.hour)) return kBadDate;
      f += 4;
    } else if (starts_with_ci(format, f, "HH12") || starts_with_ci(format, f, "HH")) {
      skip_blanks();
      if (!read_number(p, end, 2, false, d.hour)) return kBadDate;
      // The range check and AM/PM shift wait until the whole format is read, since the meridian
      // may come before or after the hour.
      twelve_hour = true;
      f += starts_with_ci(format, f, "HH12") ? 4 : 2;
    } else if (starts_with_ci(format, f, "SS")) {
      skip_blanks();
      if (!read_number(p, end, 2, false, d.second)) return kBadDate;
      f += 2;
    } else if (starts_with_ci(format, f, "AM") || starts_with_ci(format, f, "PM")) {
      skip_blanks();
      if (end - p < 2) return kBadDate;
      const std::string word(p, 2);
      if (starts_with_ci(word, 0, "AM")) pm = 0;
      else if (starts_with_ci(word, 0, "PM")) pm = 1;
      else return kBadDate;
      p += 2;
      f += 2;
    } else if (std::isalnum(static_cast<unsigned char>(fc))) {
      return kBadDate;  // a format element this reader does not know
    } else {
      // punctuation and blanks in the model match any one punctuation or blank
      skip_blanks();
      // A '/' in the format accepts '-' in the text, but a letter or digit there is an error. At
      // the end of the text it matches nothing. A blank in the format consumes only blanks,
      // possibly none.
      if (fc != ' ') {
        if (p < end && !std::isalnum(static_cast<unsigned char>(*p))) ++p;
        else if (p < end) return kBadDate;
      }
      ++f;
    }
  }
  skip_blanks();
  // Text left over after the last format element is an error.
  if (p != end) return kBadDate;
  if (twelve_hour) {
    if (d.hour < 1 || d.hour > 12) return kBadDate;
    // 12 PM stays 12, 1 PM becomes 13 and 12 AM becomes 0. With HH24 a meridian is read but
    // changes nothing.
    if (pm == 1 && d.hour < 12) d.hour += 12;
    if (pm == 0 && d.hour == 12) d.hour = 0;
  }
  // This comes before valid_date, which would also refuse the year, so that year 0 gets its own
  // code.
  if (d.year < 1 || d.year > 9999) return kDateOutOfRange;
  if (!valid_date(d)) return kBadDate;
  out = d;
  return kOk;
}

}  // namespace gxoci
