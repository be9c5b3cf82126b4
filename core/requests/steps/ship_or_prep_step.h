// GXReqStep_ShipOrPrep: the first step of the HTTP list. The request reads
// its own request text (IGXRequestAdmin::DoChore): its class id, its input
// values, and whether the load balancer sends it to another engine.
#pragma once

#include "gx/kept_object.h"
#include "gx/loadb.h"
#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_ShipOrPrep final : public GXReqStepOf<GXReqStep_ShipOrPrep> {
 public:
  static constexpr const char* kName = GXREQ_STEP_SHIPORPREP;
  using GXReqStepOf::GXReqStepOf;

  // DoChore's result: 0 go on, 5 handed to another engine, else failed.
  // A request without IGXRequestAdmin fails with GXE_NOTAVAILABLE.
  HRESULT ExecStep(IGXRequest* request) override;
  // Reading the text and asking the load balancer never wait.
  bool Waits(IGXRequest*) override { return false; }
  // Reading the text sets nothing but what the front door already holds;
  // a registered load balancer may send the request elsewhere: kRun.
  GXStepAhead Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output) override;

 private:
  ~GXReqStep_ShipOrPrep() override = default;

  GXKeptObject<IGXObject> m_balancer{GX_LOADB_NAME, IID_IGXObject};
};
