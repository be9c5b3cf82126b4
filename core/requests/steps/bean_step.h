// GXReqStep_Bean: hands a bean call (the request's input and output value
// lists) to the skeleton manager "IID_IGXFPSkelMgr".
#pragma once

#include "bean_manager_cache.h"
#include "gx/bean_mgr.h"
#include "gx/iids.h"
#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_Bean final : public GXReqStepOf<GXReqStep_Bean> {
 public:
  static constexpr const char* kName = GXREQ_STEP_BEAN;
  using GXReqStepOf::GXReqStepOf;

  // The manager's result, or the code of the first call that failed on the
  // way to it (no message is logged). 0 without a context or request.
  HRESULT ExecStep(IGXRequest* request) override;

 private:
  ~GXReqStep_Bean() override = default;
  GXBeanManagerCache<IGXFPSkelMgr> m_manager{GX_FPSKELMGR_NAME, IID_IGXFPSkelMgr};
};
