// Open strings given to the client library's XA switch.
#include <cstdint>
#include <string>

#include "xa_open_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gxoci::XaOpenString parts;
  std::string error;
  gxoci::parse_xa_open_string(std::string_view(reinterpret_cast<const char*>(data), size), parts, error);
  return 0;
}
