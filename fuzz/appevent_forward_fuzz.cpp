// Event calls from another engine, as both event modules read them: the
// name and payload of a request of kind 11 (first byte even) or kind 9
// (odd), the second byte its subtype, then the request's bytes. What the
// payload must be read as, it is: an event object (kind 11, subtype 1), a
// value list (trigger values; every kind-9 payload, with a set's ORFlag),
// and the result and object of a reply.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ae_forward.h"
#include "app_event_obj.h"
#include "event_list.h"
#include "gx/bigendian.h"
#include "val_list_copy.h"

namespace {

// A buffer over the fuzzer's bytes.
class Bytes final : public IGXBuffer {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data, data + size) {}
  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT Alloc(unsigned long size) override {
    m_data.resize(size);
    return GX_OK;
  }
  unsigned long GetSize() override { return static_cast<unsigned long>(m_data.size()); }
  uint8_t* GetAddress() override { return m_data.data(); }

 private:
  std::vector<uint8_t> m_data;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool first = data[0] & 1;
  const unsigned long subtype = data[1] % 10;
  Bytes buffer(data + 2, size - 2);
  gx::ae::ForwardedRequest request;
  if (gx::ae::ParseRequest(gx::ae::ForwardType(first ? 9 : 11, subtype), &buffer, &request) != GX_OK) return 0;
  if (request.name.size() + 1 + request.payloadSize != size - 2) std::abort();
  const unsigned long n = static_cast<unsigned long>(request.payloadSize);
  if (!first && subtype == 1) {
    GXAppEventObj* event = nullptr;
    if (GXAppEventObj::UnmarshalFrom(request.payload, n, &event) == GX_OK) event->Release();
  } else if (n) {
    GXAEHeldList list;
    if (GXAEHeldList::Unmarshal(request.payload, n, list) == GX_OK) {
      int64_t flags = 0;
      gx::ae1::NumberOf(list.list.get(), "ORFlag", &flags);
      gx::ae1::TextOf(list.list.get(), "NewReq");
    }
  }
  // The same bytes as a reply: the result, then the object.
  if (size - 2 >= 4) {
    (void)gx::be::get32(data + 2);
    GXAEHeldList reply;
    GXAEHeldList::Unmarshal(data + 6, static_cast<unsigned long>(size - 6), reply);
  }
  return 0;
}
