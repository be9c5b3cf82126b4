// What the application event manager's users and its actions reach through
// the context: the manager itself, and new requests over "IID_IGXNewRequest".
#include <cstring>
#include <string>

#include "gx/appevents.h"
#include "gx/class_table.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/reqremote.h"

HRESULT GXContextGetAppEventMgr(IGXContext* context, IGXAppEventMgr** out) {
  return GXContextGetObject(context, GX_APPEVENTMGR_NAME, IID_IGXAppEventMgr, reinterpret_cast<void**>(out));
}

namespace {

// The name the new-request service runs: a braced class id is turned into
// the AppLogic name the class table gives it; any other text is passed on.
HRESULT RequestName(IGXContext* context, const char* name, std::string* out) {
  if (!name) return GXE_POINTER;
  if (name[0] != '{') {
    *out = name;
    return GX_OK;
  }
  GUID id;
  if (GXStringToGUID(name, &id) != GX_OK) return GXE_GDS_NOTFOUND;
  char registered[1024];
  if (HRESULT r = GXGetAppLogicName(context, &id, registered, sizeof registered); r != GX_OK) return r;
  if (!registered[0]) return GXE_GDS_NOTFOUND;
  *out = registered;
  return GX_OK;
}

}  // namespace

HRESULT GXContextNewRequest(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                            unsigned long host, unsigned long port, unsigned long flags) {
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXNewRequest> service;
  if (HRESULT r = GXContextGetObject(context, GX_NEWREQUEST_NAME, IID_IGXNewRequest, service.put_void()); r != GX_OK)
    return r;
  std::string run;
  try {
    if (HRESULT r = RequestName(context, name, &run); r != GX_OK) return r;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return service->NewRequest(run.data(), in, out, host, port, flags);
}

HRESULT GXContextNewRequestAsync(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                                 unsigned long host, unsigned long port, unsigned long flags, IGXOrder** order) {
  if (!order) return GXE_POINTER;
  *order = nullptr;
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXNewRequest> service;
  if (HRESULT r = GXContextGetObject(context, GX_NEWREQUEST_NAME, IID_IGXNewRequest, service.put_void()); r != GX_OK)
    return r;
  std::string run;
  try {
    if (HRESULT r = RequestName(context, name, &run); r != GX_OK) return r;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return service->NewRequestAsync(run.data(), in, out, host, port, flags, order);
}
