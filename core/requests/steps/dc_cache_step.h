// GXReqStep_DCCache: the result cache's store step, run after the execute
// step (HTTP and engine-to-engine lists). It offers a successful run's
// output and captured reply to the cache, carries out the cache-control
// requests in the output, and reports the run's time to the load balancer
// ("IID_IGXLoadB") when one is registered. It keeps no state and always
// returns 0.
#pragma once

#include "gx/kept_object.h"
#include "gx/loadb.h"
#include "gx/reposit.h"
#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_DCCache final : public GXReqStepOf<GXReqStep_DCCache> {
 public:
  static constexpr const char* kName = GXREQ_STEP_DCCACHE;
  using GXReqStepOf::GXReqStepOf;

  HRESULT ExecStep(IGXRequest* request) override;
  // Offering the result may wait; a request without a class is passed by.
  bool Waits(IGXRequest* request) override { return HasClass(request); }

 private:
  ~GXReqStep_DCCache() override = default;

  GXKeptObject<IGXReposit> m_cache{GX_REPOSIT_NAME, IID_IGXReposit};
  GXKeptObject<IGXLoadB> m_balancer{GX_LOADB_NAME, IID_IGXLoadB};
};
