/*
 * Fetches the request's input and output as closures, then the manager, and returns the first
 * failure or else what ExecuteBeanClosure answers.
 */
#include "internal_bean_step.h"

#include "bean_request_data.h"

HRESULT GXReqStep_InternalBean::ExecStep(IGXRequest* request) {
  GXPtr<IGXContext> context = Context();
  if (!context || !request) return GX_OK;
  GXBeanRequestData<IGXEBClosure> data;
  HRESULT hr = GXGetBeanRequestData(request, IID_IGXEBClosure, &data);
  if (hr != GX_OK) return hr;
  GXPtr<IGXFPXAMgr> manager;
  hr = m_manager.Get(context.get(), &manager);
  if (hr != GX_OK) return hr;
  return manager->ExecuteBeanClosure(data.input.get(), data.output.get());
}
