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

GXAEHeldList::GXAEHeldList(IGXValList* l) : list(GXPtr<IGXValList>::Share(l)) {
  if (l && l->QueryInterface(IID_IGXMarshal, reinterpret_cast<void**>(&marshal)) == GX_OK && marshal)
    marshal->Release();  // the list's reference holds the object
  else
    marshal = nullptr;
}

HRESULT GXAEHeldList::MarshalSize(unsigned long* size) const {
  if (!list || !marshal) return GXE_NOTAVAILABLE;
  return marshal->MarshalSize(size);
}

HRESULT GXAEHeldList::MarshalInto(uint8_t* out, unsigned long room, unsigned long* written) const {
  if (!list || !marshal) return GXE_NOTAVAILABLE;
  return GXMarshalValList(list.get(), out, room, written);
}

HRESULT GXAEHeldList::Unmarshal(const uint8_t* in, unsigned long size, GXAEHeldList& out) {
  out = GXAEHeldList();
  IGXValList* made = GXCreateValList();
  if (!made) return GXE_OUTOFMEMORY;
  GXAEHeldList held(made);
  made->Release();
  if (!held.marshal) return GXE_NOTAVAILABLE;
  if (size != 0) {
    const HRESULT r = held.marshal->Unmarshal(in, size);
    if (r == GXE_OUTOFMEMORY) return r;
    if (r != GX_OK) return GXE_NOTAVAILABLE;
  }
  out = std::move(held);
  return GX_OK;
}
