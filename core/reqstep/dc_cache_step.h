// GXReqStep_DCCache: the result cache's store step, run after the execute
// step (HTTP and engine-to-engine lists).
#pragma once

#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_DCCache final : public GXReqStepOf<GXReqStep_DCCache> {
 public:
  static constexpr const char* kName = GXREQ_STEP_DCCACHE;
  using GXReqStepOf::GXReqStepOf;

  HRESULT ExecStep(IGXRequest* request) override;

 private:
  ~GXReqStep_DCCache() override = default;
};
