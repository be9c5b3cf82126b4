// What the application event manager's users reach through the context: the
// manager itself. New requests (which its actions make) are in
// context_services.cpp. No event object of the first generation is served.

#include "gx/appevents.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXContextGetAppEventMgr(IGXContext* context, IGXAppEventMgr** out) {
  return GXContextGetObject(context, GX_APPEVENTMGR_NAME, IID_IGXAppEventMgr, reinterpret_cast<void**>(out));
}

HRESULT GXContextGetAppEvent(IGXContext*, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}
