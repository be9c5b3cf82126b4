#include "log_record_line.h"

#include <cstdint>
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

// Whether any of the 8 bytes of `word` is below 0x20 or is 0x7F. Exact as to
// whether there is one, not as to where; a tab is among them.
bool MayNeedEscape(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t below = (word - 0x20 * kOnes) & ~word & kHigh;
  const uint64_t del = word ^ (0x7F * kOnes);
  return ((below | ((del - kOnes) & ~del & kHigh)) != 0);
}

// The first byte of text[from, size) that needs an escape, or size. Eight
// bytes at a time while none of them can.
size_t NextEscape(const char* text, size_t from, size_t size) {
  size_t i = from;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (!MayNeedEscape(word)) continue;
    for (size_t j = i; j < i + 8; ++j)
      if (NeedsEscape(static_cast<unsigned char>(text[j]))) return j;
  }
  for (; i < size; ++i)
    if (NeedsEscape(static_cast<unsigned char>(text[i]))) return i;
  return size;
}

// Texts may carry outside input (paths, SQL, user names): a newline in one
// must not start what looks like a record of its own. Runs without such
// characters are copied whole.
void AppendEscaped(std::string& out, const char* text, size_t size) {
  for (size_t run = 0;;) {
    const size_t at = NextEscape(text, run, size);
    out.append(text + run, at - run);
    if (at == size) return;
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const char hex[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      out.append(hex, 4);
    }
    run = at + 1;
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
  const size_t size = std::strlen(text);
  line.reserve(line.size() + 48 + size);
  AppendTime(line, when);
  line += ' ';
  AppendSeverity(line, severity);
  line += ' ';
  AppendId(line, id & 0xFFFFFFFFul);
  line += ' ';
  AppendEscaped(line, text, size);
  line += '\n';
}

}  // namespace gx
