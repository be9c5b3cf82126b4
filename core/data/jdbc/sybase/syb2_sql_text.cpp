#include "syb2_sql_text.h"

#include <cstdio>

#include "driver_kit/date_parser.h"

namespace syb2 {

void EscapeSql(const std::string& in, std::string* out) {
  out->clear();
  out->reserve(in.size());
  size_t at = 0;
  while (at < in.size()) {
    const size_t open = in.find('{', at);
    if (open == std::string::npos) break;
    out->append(in, at, open - at);
    const char next = open + 1 < in.size() ? in[open + 1] : '\0';
    if (next != 'd' && next != 't') {  // another escape: its brace left out
      at = open + 1;
      continue;
    }
    const size_t close = in.find('}', open);
    const size_t end = close == std::string::npos ? in.size() : close + 1;
    const std::string escape = in.substr(open, end - open);
    tagGXDATETIME t{};
    GXParseDate(&t, escape.c_str(), 0);
    char literal[64];
    if (t.year == 0 && t.month == 0 && t.day == 0)
      std::snprintf(literal, sizeof literal, "'%2.2d:%2.2d:%2.2d'", t.hour % 24, t.minute % 60, t.second % 60);
    else
      std::snprintf(literal, sizeof literal, "'%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d'", t.year % 9999, t.month % 13,
                    t.day % 32, t.hour % 24, t.minute % 60, t.second % 60);
    out->append(literal);
    at = end;
  }
  if (at < in.size()) out->append(in, at, std::string::npos);
}

}  // namespace syb2
