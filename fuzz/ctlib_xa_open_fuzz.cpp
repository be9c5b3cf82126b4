// Open strings given to libgxctxa's XA switch.
#include <cstdint>
#include <string>

#include "open_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gxctxa::OpenString parts;
  std::string error;
  gxctxa::ParseOpenString(std::string_view(reinterpret_cast<const char*>(data), size), parts, error);
  return 0;
}
