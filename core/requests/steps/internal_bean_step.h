// GXReqStep_InternalBean: hands a bean call (the request's input and output
// as closures) to the internal manager "IID_IGXFPXAMgr".
#pragma once

#include "bean_manager_cache.h"
#include "gx/bean_mgr.h"
#include "gx/iids.h"
#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_InternalBean final : public GXReqStepOf<GXReqStep_InternalBean> {
 public:
  static constexpr const char* kName = GXREQ_STEP_INTERNALBEAN;
  using GXReqStepOf::GXReqStepOf;

  // As GXReqStep_Bean, with IGXEBClosure faces of the input and output.
  HRESULT ExecStep(IGXRequest* request) override;

 private:
  ~GXReqStep_InternalBean() override = default;
  GXBeanManagerCache<IGXFPXAMgr> m_manager{GX_FPXAMGR_NAME, IID_IGXFPXAMgr};
};
