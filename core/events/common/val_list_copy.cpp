#include "val_list_copy.h"

#include <string>

#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXAECloneValList(IGXValList* source, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!source) return GXE_POINTER;
  GXPtr<IGXValList> copy = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!copy) return GXE_OUTOFMEMORY;
  char small[256];
  std::string large;  // for a name that does not fit in `small`
  source->ResetPosition();
  for (;;) {
    char* name = small;
    HRESULT r = source->GetNextKey(small, sizeof small);
    if (r == GXE_VAL_TOOSMALL) {
      large.resize(GX_VALNAME_MAX + 1);
      name = large.data();
      r = source->GetNextKey(name, large.size());
    }
    if (r != GX_OK) break;  // the end of the list
    tagGXVAL value{};
    if (source->GetVal(name, &value) != GX_OK) continue;  // removed meanwhile
    r = copy->SetValByRef(name, &value);
    GXVALClear(&value);
    if (r != GX_OK) return r;
  }
  *out = copy.detach();
  return GX_OK;
}

namespace {

// The list's marshalled form through its own interface. The base library's
// lists answer it; a foreign list that does not has no marshalled form.
GXPtr<IGXMarshal> MarshalOf(IGXValList* list) {
  GXPtr<IGXMarshal> m;
  if (list) list->QueryInterface(IID_IGXMarshal, m.put_void());
  return m;
}

}  // namespace

HRESULT GXAEListMarshalSize(IGXValList* list, unsigned long* size) {
  GXPtr<IGXMarshal> m = MarshalOf(list);
  if (!m) return GXE_NOTAVAILABLE;
  return m->MarshalSize(size);
}

HRESULT GXAEListMarshal(IGXValList* list, uint8_t* out, unsigned long size) {
  GXPtr<IGXMarshal> m = MarshalOf(list);
  if (!m) return GXE_NOTAVAILABLE;
  // The size is asked again: a list changed since its size was taken would
  // leave the bytes short or cut them off.
  unsigned long now = 0;
  if (HRESULT r = m->MarshalSize(&now)) return r;
  if (now != size) return GXE_NOTAVAILABLE;
  return m->Marshal(out, size);
}

HRESULT GXAEListUnmarshal(const uint8_t* in, unsigned long size, IGXValList** out) {
  *out = nullptr;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  if (size != 0) {
    GXPtr<IGXMarshal> m = MarshalOf(list.get());
    if (!m) return GXE_NOTAVAILABLE;
    HRESULT r = m->Unmarshal(in, size);
    if (r == GXE_OUTOFMEMORY) return r;
    if (r != GX_OK) return GXE_NOTAVAILABLE;
  }
  *out = list.detach();
  return GX_OK;
}
