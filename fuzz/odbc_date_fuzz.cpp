// Date texts that callers hand to the classic drivers' tables: every form of
// the free-form parser, with fields that must stay within their ranges.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver_kit/date_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tagGXDATETIME d{-1, -1, -1, -1, -1, -1, -1, -1};
  GXParseDate(&d, text.c_str(), text.size());
  if (d.year > 9999 || d.month > 12 || d.day > 31 || d.hour > 23 || d.minute > 59 || d.second > 59 ||
      d.millisecond > 999 || d.zone > 12 || d.zone < -12)
    std::abort();
  return 0;
}
