#include "log_record_line.h"

#include <cstdio>
#include <ctime>

namespace gx {
namespace {

std::string TimeText(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  if (millis < 0) {
    millis += 1000;
    --secs;
  }
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[80];  // wide enough for any tm gmtime_r can fill in
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

std::string SeverityText(long severity) {
  switch (severity) {
    case 1: return "INFO";
    case 2: return "WARNING";
    case 4: return "ERROR";
    default: return "SEV" + std::to_string(severity);
  }
}

// Texts may carry outside input (paths, SQL, user names): a newline in one
// must not start what looks like a record of its own.
void AppendEscaped(std::string& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

std::string FormatLogRecordLine(std::chrono::system_clock::time_point when, unsigned long id, long severity,
                                const char* text) {
  char idText[16];
  std::snprintf(idText, sizeof idText, "0x%08lX", id & 0xFFFFFFFFul);
  std::string line = TimeText(when) + " " + SeverityText(severity) + " " + idText + " ";
  AppendEscaped(line, text ? text : "");
  line += '\n';
  return line;
}

}  // namespace gx
