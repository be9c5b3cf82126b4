// What the application events' users reach through the context: the event
// manager of the second generation and the event service of the first. New
// requests (which their actions make) are in context_services.cpp.

#include "gx/appevents.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXContextGetAppEventMgr(IGXContext* context, IGXAppEventMgr** out) {
  return GXContextGetObject(context, GX_APPEVENTMGR_NAME, IID_IGXAppEventMgr, reinterpret_cast<void**>(out));
}

HRESULT GXContextGetAppEvent(IGXContext* context, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXAppEvent> service;
  HRESULT hr = GXContextGetObject(context, GX_APPEVENT_NAME, IID_IGXAppEvent, service.put_void());
  if (hr != GX_OK) return hr;
  if (!service) return GXE_NOTAVAILABLE;
  *out = service.detach();
  return GX_OK;
}
