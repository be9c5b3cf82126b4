// GXReqStep_Exec: runs the executor that the bind step left in the request
// input with the request's input and output.
#pragma once

#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_Exec final : public GXReqStepOf<GXReqStep_Exec> {
 public:
  static constexpr const char* kName = GXREQ_STEP_EXEC;
  using GXReqStepOf::GXReqStepOf;

  // Execute's result; a nonzero one is also left in the output list as
  // "GX_execres" (type 10). 0 without anything to run: no class, no output,
  // no input list, or no "GX_exec" object answering IGXExec.
  HRESULT ExecStep(IGXRequest* request) override;
  // Running the AppLogic may wait; a request without a class is passed by.
  bool Waits(IGXRequest* request) override { return HasClass(request); }

 private:
  ~GXReqStep_Exec() override = default;
};
