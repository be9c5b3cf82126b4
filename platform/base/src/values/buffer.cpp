// GXBuffer: the base library's byte buffer (IGXBuffer) and GXCreateBuffer.
#include <cstring>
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

  // A refused or failed Alloc leaves the buffer as it was. Short sizes (most
  // buffers hold one value's text, or a short message between engines) live
  // inside the object: one allocation.
  HRESULT Alloc(unsigned long size) override {
    if (size > GX_BUFFER_MAX) return GXE_OUTOFMEMORY;
    if (size <= kInline) {
      std::memset(m_inline, 0, size);
      std::vector<uint8_t>().swap(m_bytes);
      m_size = size;
      m_address = size ? m_inline : nullptr;
      return GX_OK;
    }
    try {
      std::vector<uint8_t> fresh(size);
      m_bytes.swap(fresh);
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
    m_size = size;
    m_address = m_bytes.data();
    return GX_OK;
  }
  unsigned long GetSize() override { return m_size; }
  // Null while the buffer holds no bytes: callers test the address.
  uint8_t* GetAddress() override { return m_address; }

 private:
  static constexpr size_t kInline = 136;  // the object takes 192 bytes
  ~GXBuffer() = default;

  GXBasic m_ref;
  size_t m_size = 0;
  uint8_t* m_address = nullptr;
  std::vector<uint8_t> m_bytes;
  uint8_t m_inline[kInline];
};

}  // namespace
}  // namespace gx::values

// Default-initialised: the inline bytes are written by Alloc as it gives them out.
IGXBuffer* GXCreateBuffer() { return new (std::nothrow) gx::values::GXBuffer; }
