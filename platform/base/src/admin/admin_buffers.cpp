// "inbuf" and "outbuf": buffer objects in an administration request's lists.
#include "gx/admin_codec.h"
#include "gx/iids.h"
#include "gx/results.h"

HRESULT GXAdminGetBuffer(IGXValList* list, const char* name, IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!list || !name) return GXE_POINTER;
  uint16_t type = 0;
  GXVALUE value{};
  HRESULT hr = GXGetValList(list, name, &type, &value);
  if (hr != GX_OK) return hr;
  // A pointer never travels in a 32-bit value: only an object value can hold a buffer.
  if ((type & GXVT_TYPEMASK) != GXVT_UNKNOWN || !value.punkVal) return GXE_NOTAVAILABLE;
  void* buffer = nullptr;
  if (value.punkVal->QueryInterface(IID_IGXBuffer, &buffer) != GX_OK || !buffer)
    return GXE_NOTAVAILABLE;
  *out = static_cast<IGXBuffer*>(buffer);
  return GX_OK;
}

HRESULT GXAdminSetBuffer(IGXValList* list, const char* name, IGXBuffer* buffer) {
  if (!list || !name || !buffer) return GXE_POINTER;
  GXVALUE value{};
  value.punkVal = buffer;
  return GXSetValList(list, name, GXVT_UNKNOWN, value);
}
