// GXTemplateMapBasic: names mapped to copies of text buffers.
#include <cstring>
#include <new>

#include "../stream/byte_copy.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/template_data.h"

namespace {

// The value as kept: the caller's bytes, zero-terminated so that readers of
// the text never run past its end.
HRESULT KeptCopy(IGXBuffer* value, IGXBuffer** out) {
  const uint8_t* bytes = value->GetAddress();
  // A buffer without an address counts as empty, whatever size it reports, so no byte is read
  // through null.
  size_t size = bytes ? value->GetSize() : 0;
  // A zero anywhere in the bytes will do, not just at the end. "ab" without a zero gets one added,
  // and so does an empty value, since size 0 makes this false.
  bool terminated = size && std::memchr(bytes, 0, size) != nullptr;
  return gx::stream::CopyToBuffer(bytes, size, !terminated, out);
}

}  // namespace

GXTemplateMapBasic::GXTemplateMapBasic() = default;

GXTemplateMapBasic::~GXTemplateMapBasic() = default;

HRESULT GXTemplateMapBasic::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplateMap, this}});
}

unsigned long GXTemplateMapBasic::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXTemplateMapBasic::Release() {
  unsigned long n = m_ref.DecrRefCount();
  // From here on only the local count may be used, as the object may be gone.
  if (n == 0) delete this;
  return n;
}

// The two object arguments play no part in the lookup. A null name is answered like an unknown
// one, with *value left null.
HRESULT GXTemplateMapBasic::Get(const char* name, IGXObject*, IGXObject*, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!name) return GXE_TD_NOVALUE;
  std::lock_guard lock(m_mutex);
  // The reference for the caller is taken while the lock is held, so a Put that replaces or erases
  // the entry cannot free the buffer first. The caller receives the kept buffer itself, not
  // another copy.
  auto found = m_values.find(std::string_view(name));
  if (found == m_values.end()) return GXE_TD_NOVALUE;
  *value = GXPtr<IGXBuffer>(found->second).detach();
  return GX_OK;
}

HRESULT GXTemplateMapBasic::Put(const char* name, IGXBuffer* value) {
  if (!name) return GXE_POINTER;
  try {
    // A null value removes the name; removing a name that is not there also succeeds.
    if (!value) {
      std::lock_guard lock(m_mutex);
      auto found = m_values.find(std::string_view(name));
      if (found != m_values.end()) m_values.erase(found);
      return GX_OK;
    }
    GXPtr<IGXBuffer> kept;
    // The copy is made before the lock is taken, so other callers do not wait for it, and a failed
    // copy leaves the old value in place.
    HRESULT r = KeptCopy(value, kept.put());
    if (GXFailed(r)) return r;
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(std::string(name), std::move(kept));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

GXTemplateMapBasic* GXCreateTemplateMapBasic() {
  try {
    return new GXTemplateMapBasic();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
