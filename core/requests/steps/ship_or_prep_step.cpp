/*
 * Hands the request to its own DoChore through IGXRequestAdmin; the request passes this step ahead
 * only while a context exists and no load balancer is found in it.
 */
#include "ship_or_prep_step.h"

#include "gx/iids.h"
#include "gx/loadb.h"

HRESULT GXReqStep_ShipOrPrep::ExecStep(IGXRequest* request) {
  if (!request) return GXE_NOTAVAILABLE;
  GXPtr<IGXRequestAdmin> admin;
  if (request->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) != GX_OK || !admin)
    return GXE_NOTAVAILABLE;
  return admin->DoChore();
}

GXStepAhead GXReqStep_ShipOrPrep::Ahead(const GUID&, IGXValList*, IGXStream*, IGXObject**) {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXStepAhead::kRun;
  return m_balancer.Get(context.get()) ? GXStepAhead::kRun : GXStepAhead::kPasses;
}
