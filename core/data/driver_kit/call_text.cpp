/*
 * Finds the procedure name by offsets into the caller's text, then splits and trims it; the
 * statement itself is only ever wrapped, never trimmed.
 */
#include "driver_kit/call_text.h"

#include <strings.h>

#include <cctype>

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

GXOdbcCallText GXOdbcParseCall(const std::string& text) {
  GXOdbcCallText call;
  size_t start = std::string::npos;
  if (size_t brace = text.find('{'); brace != std::string::npos) {
    // Any case: "{CALL p}" is a call as much as "{call p}".
    for (size_t i = brace + 1; i + 5 <= text.size(); ++i)
      if (!strncasecmp(text.c_str() + i, "call ", 5)) {
        // The scan passes over anything between the brace and "call ", so "{? = call s.p(?)}"
        // gives start 10.
        start = i + 5;
        break;
      }
  }
  if (start == std::string::npos) {
    call.statement = "{call " + text + "}";
    // Offsets index text, not the wrapped statement, so the name starts at 0 here.
    start = 0;
  } else {
    call.statement = text;
  }
  while (start < text.size() && text[start] == ' ') ++start;
  // Parameters end the name first, then the closing brace, then the end of a bare name.
  size_t end = text.find('(', start);
  if (end == std::string::npos) end = text.find('}', start);
  if (end == std::string::npos) end = text.size();
  const std::string name = text.substr(start, end - start);
  const size_t dot = name.find('.');
  // Only the first dot splits: "a.b.c" gives owner "a" and procedure "b.c". With a first dot at
  // 256 or later, the whole name stays in procedure.
  if (dot != std::string::npos && dot < 256) {
    call.owner = Trim(name.substr(0, dot));
    call.hasOwner = true;
    call.procedure = Trim(name.substr(dot + 1));
  } else {
    call.procedure = Trim(name);
  }
  return call;
}
