/*
 * Turns a request into one call on the skeleton manager, passing both value lists and returning
 * the manager's own result.
 */
#include "bean_step.h"

#include "bean_request_data.h"
#include "gx/value.h"

HRESULT GXReqStep_Bean::ExecStep(IGXRequest* request) {
  GXPtr<IGXContext> context = Context();
  if (!context || !request) return GX_OK;
  GXBeanRequestData<IGXValList> data;
  HRESULT hr = GXGetBeanRequestData(request, IID_IGXValList, &data);
  // A request lacking either list stops here, before the first manager lookup.
  if (hr != GX_OK) return hr;
  GXPtr<IGXFPSkelMgr> manager;
  hr = m_manager.Get(context.get(), &manager);
  if (hr != GX_OK) return hr;
  return manager->ExecuteBeanRequest(data.input.get(), data.output.get());
}
