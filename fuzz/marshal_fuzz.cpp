// Marshalled value lists from a peer: unmarshalled and, when accepted,
// marshalled again.
#include <cstdint>
#include <string>
#include "gx/value.h"
#include "gx/iids.h"
#include "gx/ptr.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXMarshal> m;
  list->QueryInterface(IID_IGXMarshal, m.put_void());
  if (!m) return 0;
  if (m->Unmarshal(data, size) == GX_OK) {
    unsigned long n = 0;
    m->MarshalSize(&n);
    std::string buf(n, '\0');
    m->Marshal(reinterpret_cast<uint8_t*>(buf.data()), n);
  }
  return 0;
}
