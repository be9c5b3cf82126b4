#include "ship_or_prep_step.h"

#include "gx/iids.h"

HRESULT GXReqStep_ShipOrPrep::ExecStep(IGXRequest* request) {
  if (!request) return GXE_NOTAVAILABLE;
  GXPtr<IGXRequestAdmin> admin;
  if (request->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) != GX_OK || !admin)
    return GXE_NOTAVAILABLE;
  return admin->DoChore();
}
