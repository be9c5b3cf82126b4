// GXContextCreateEvent: an event from the context's event manager, for code
// that holds only the context.
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXContextCreateEvent(IGXContext* context, IGXEvent** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> object;
  if (context->GetObject("IID_IGXEventMgr", 0, 0, 0, object.put(), 0) != GX_OK || !object) {
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXEventMgr> manager = object.as<IGXEventMgr>(IID_IGXEventMgr);
  if (!manager) return GXE_NOTAVAILABLE;
  return manager->CreateEvent(out);
}
