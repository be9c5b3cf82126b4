// Call texts that query files hand to the ODBC driver's PrepareCall: the
// statement is the text itself or the text wrapped once, and the owner and
// procedure come out of the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver_kit/call_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const GXOdbcCallText call = GXOdbcParseCall(text);
  if (call.statement != text && call.statement != "{call " + text + "}") std::abort();
  if (text.find(call.procedure) == std::string::npos) std::abort();
  if (call.hasOwner && text.find(call.owner) == std::string::npos) std::abort();
  return 0;
}
