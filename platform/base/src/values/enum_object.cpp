// GXEnumObject: a fixed list of counted objects and a position in it.
#include "gx/enum_object.h"

#include <mutex>
#include <new>
#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"

namespace {

class GXEnumObject final : public IGXEnumObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEnumObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT EnumReset() override {
    std::lock_guard guard(m_mutex);
    m_position = 0;
    return GX_OK;
  }
  HRESULT EnumNext(IGXObject** out) override {
    if (!out) return GXE_POINTER;
    std::lock_guard guard(m_mutex);
    *out = nullptr;
    if (m_position >= m_objects.size()) return GXE_NOTAVAILABLE;
    *out = GXPtr<IGXObject>(m_objects[m_position++]).detach();
    return GX_OK;
  }
  unsigned long EnumCount() override { return m_objects.size(); }

  std::vector<GXPtr<IGXObject>> m_objects;  // fixed once made

 private:
  ~GXEnumObject() = default;

  GXBasic m_ref;
  std::mutex m_mutex;
  size_t m_position = 0;
};

}  // namespace

IGXEnumObject* GXCreateEnumObject(IGXObject* const* objects, size_t count) {
  GXEnumObject* e = new (std::nothrow) GXEnumObject();
  if (!e) return nullptr;
  try {
    e->m_objects.reserve(count);
    for (size_t i = 0; i < count; ++i)
      if (objects[i]) e->m_objects.push_back(GXPtr<IGXObject>::Share(objects[i]));
  } catch (const std::bad_alloc&) {
    e->Release();
    return nullptr;
  }
  return e;
}
