// GXContextCreateRequestAdmin: a new request on the engine's default manager.
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/results.h"

HRESULT GXContextCreateRequestAdmin(IGXContext* context, const GUID* classId, unsigned long,
                                    unsigned long, IGXObject* step, IGXObject* dataIn,
                                    IGXObject* dataOut, IGXObject* extra, unsigned long,
                                    unsigned long, unsigned long a, unsigned long b,
                                    IGXRequestAdmin** request) {
  if (!request) return GXE_POINTER;
  *request = nullptr;
  if (!context || !classId) return GXE_POINTER;
  GXPtr<IGXRequestMgr> manager;
  HRESULT hr = GXContextGetObject(context, GX_REQUESTMGR_NAME, IID_IGXRequestMgr, manager.put_void());
  if (hr != GX_OK) return hr;
  GXPtr<IGXRequestAdmin> created;
  hr = manager->NewRequest(*classId, 0, 0, step, dataIn, dataOut, extra, 0, 0, created.put());
  if (hr != GX_OK) return hr;
  if (!created) return GXE_NOTAVAILABLE;
  if (a || b) {
    hr = created->PrepRequest(a, b, nullptr, nullptr, nullptr);
    if (hr != GX_OK) {
      created->Kill(0);
      return hr;
    }
  }
  *request = created.detach();
  return GX_OK;
}
