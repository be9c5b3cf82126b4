#include "log_record_line.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace gx {
namespace {

void Put2(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// "2024-05-01T09:30:00" of a second, kept per thread: records come many to
// a second, and the calendar is worked out once for each.
const char* SecondText(std::time_t secs) {
  thread_local std::time_t cached = -1;
  thread_local char text[80];  // wide enough for any tm gmtime_r can fill in
  if (secs == cached) return text;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  const int year = tm.tm_year + 1900;
  if (year < 0 || year > 9999) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
  } else {
    Put2(text, year / 100);
    Put2(text + 2, year % 100);
    text[4] = '-';
    Put2(text + 5, tm.tm_mon + 1);
    text[7] = '-';
    Put2(text + 8, tm.tm_mday);
    text[10] = 'T';
    Put2(text + 11, tm.tm_hour);
    text[13] = ':';
    Put2(text + 14, tm.tm_min);
    text[16] = ':';
    Put2(text + 17, tm.tm_sec);
    text[19] = '\0';
  }
  cached = secs;
  return text;
}

void AppendTime(std::string& out, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  if (millis < 0) {
    millis += 1000;
    --secs;
  }
  out += SecondText(secs);
  char fraction[6] = {'.', static_cast<char>('0' + millis / 100), '0', '0', 'Z', '\0'};
  Put2(fraction + 2, millis % 100);
  out.append(fraction, 5);
}

void AppendSeverity(std::string& out, long severity) {
  switch (severity) {
    case 1: out += "INFO"; return;
    case 2: out += "WARNING"; return;
    case 4: out += "ERROR"; return;
    default: out += "SEV" + std::to_string(severity);
  }
}

void AppendId(std::string& out, unsigned long id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[10] = {'0', 'x'};
  for (int i = 0; i < 8; ++i) text[2 + i] = kHex[(id >> (28 - 4 * i)) & 0xF];
  out.append(text, 10);
}

bool NeedsEscape(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Texts may carry outside input (paths, SQL, user names): a newline in one
// must not start what looks like a record of its own. Runs without such
// characters are copied whole.
void AppendEscaped(std::string& out, const char* text) {
  const char* run = text;
  for (const char* p = text;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c != 0 && !NeedsEscape(c)) continue;
    out.append(run, p);
    if (c == 0) return;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
    run = p + 1;
  }
}

}  // namespace

std::string FormatLogRecordLine(std::chrono::system_clock::time_point when, unsigned long id, long severity,
                                const char* text) {
  std::string line;
  AppendLogRecordLine(line, when, id, severity, text);
  return line;
}

void AppendLogRecordLine(std::string& line, std::chrono::system_clock::time_point when, unsigned long id,
                         long severity, const char* text) {
  if (!text) text = "";
  line.reserve(line.size() + 48 + std::strlen(text));
  AppendTime(line, when);
  line += ' ';
  AppendSeverity(line, severity);
  line += ' ';
  AppendId(line, id & 0xFFFFFFFFul);
  line += ' ';
  AppendEscaped(line, text);
  line += '\n';
}

}  // namespace gx
