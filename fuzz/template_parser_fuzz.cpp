// Template texts of any bytes loaded with each load flag.
#include <cstdint>
#include <cstring>
#include "gx_template.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  GXTemplate* t = new GXTemplate(nullptr);
  auto* buf = new unsigned char[size + 1];
  std::memcpy(buf, data, size);
  t->LoadFromBuffer(data[0] & 3, buf, size);
  unsigned long n = 0;
  t->GetTemplateTagCount(&n);
  t->Release();
  return 0;
}
