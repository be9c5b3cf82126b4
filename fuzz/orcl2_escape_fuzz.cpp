// The JDBC escapes of an SQL text in Oracle's SQL: any text translates or is
// refused, a text without braces and newlines stays as it was, and the
// translation of a text without braces keeps its length.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gx/results.h"
#include "orcl2_escape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string out;
  const uint32_t hr = orcl2::EscapeSql(text, &out);
  if (hr != 0 && hr != GXE_NOTAVAILABLE) std::abort();
  if (hr == 0 && text.find('{') == std::string::npos) {
    if (out.size() != text.size()) std::abort();
    if (text.find('\n') == std::string::npos && out != text) std::abort();
  }
  return 0;
}
