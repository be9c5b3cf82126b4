// What the application event manager's users and its actions reach through
// the context: the manager itself, and new requests over "IID_IGXNewRequest".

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
// the AppLogic name the class table gives it (into `room`); any other text
// is passed on as it is.
HRESULT RequestName(IGXContext* context, const char* name, char* room, unsigned long size, char** out) {
  if (!name) return GXE_POINTER;
  if (name[0] != '{') {
    *out = const_cast<char*>(name);  // the service reads the name, never writes it
    return GX_OK;
  }
  GUID id;
  if (GXStringToGUID(name, &id) != GX_OK) return GXE_GDS_NOTFOUND;
  if (HRESULT r = GXGetAppLogicName(context, &id, room, size); r != GX_OK) return r;
  if (!room[0]) return GXE_GDS_NOTFOUND;
  *out = room;
  return GX_OK;
}

constexpr unsigned long kNameRoom = 1024;

}  // namespace

HRESULT GXContextNewRequest(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                            unsigned long host, unsigned long port, unsigned long flags) {
  if (!context) return GXE_NOTAVAILABLE;
  char room[kNameRoom];
  char* run = nullptr;
  if (HRESULT r = RequestName(context, name, room, sizeof room, &run); r != GX_OK) return r;
  GXPtr<IGXNewRequest> service;
  if (HRESULT r = GXContextGetObject(context, GX_NEWREQUEST_NAME, IID_IGXNewRequest, service.put_void()); r != GX_OK)
    return r;
  return service->NewRequest(run, in, out, host, port, flags);
}

HRESULT GXContextNewRequestAsync(IGXContext* context, const char* name, IGXObject* in, IGXObject* out,
                                 unsigned long host, unsigned long port, unsigned long flags, IGXOrder** order) {
  if (!order) return GXE_POINTER;
  *order = nullptr;
  if (!context) return GXE_NOTAVAILABLE;
  char room[kNameRoom];
  char* run = nullptr;
  if (HRESULT r = RequestName(context, name, room, sizeof room, &run); r != GX_OK) return r;
  GXPtr<IGXNewRequest> service;
  if (HRESULT r = GXContextGetObject(context, GX_NEWREQUEST_NAME, IID_IGXNewRequest, service.put_void()); r != GX_OK)
    return r;
  return service->NewRequestAsync(run, in, out, host, port, flags, order);
}
