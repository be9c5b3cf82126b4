// Request texts of any bytes read into an input list.
#include <cstdint>
#include <string_view>
#include "request_text_reader.h"
#include "gx/ptr.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXRequestTextReader r(list.get(), size & 1);
  r.Read(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
