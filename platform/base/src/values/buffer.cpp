// GXBuffer: the base library's byte buffer (IGXBuffer) and GXCreateBuffer.
#include <new>
#include <vector>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/value.h"

namespace gx::values {
namespace {

class GXBuffer final : public IGXBuffer {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBuffer, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // A refused or failed Alloc leaves the buffer as it was.
  HRESULT Alloc(unsigned long size) override {
    if (size > GX_BUFFER_MAX) return GXE_OUTOFMEMORY;
    try {
      std::vector<uint8_t> fresh(size);
      m_bytes.swap(fresh);
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
    return GX_OK;
  }
  unsigned long GetSize() override { return m_bytes.size(); }
  // Null while the buffer holds no bytes: callers test the address.
  uint8_t* GetAddress() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }

 private:
  ~GXBuffer() = default;

  GXBasic m_ref;
  std::vector<uint8_t> m_bytes;
};

}  // namespace
}  // namespace gx::values

IGXBuffer* GXCreateBuffer() { return new (std::nothrow) gx::values::GXBuffer(); }
