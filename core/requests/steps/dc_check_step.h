// GXReqStep_DCCheck: the result cache's check step, run before the bind step
// (HTTP and engine-to-engine lists). A hit answers the request from the
// cache ("IID_IGXReposit"); a miss chains a capturing stream in front of
// "GX_stream" for GXReqStep_DCCache. It keeps no state and always returns 0.
#pragma once

#include "gx/kept_object.h"
#include "gx/reposit.h"
#include "gx/reqstep.h"
#include "req_step.h"

class GXReqStep_DCCheck final : public GXReqStepOf<GXReqStep_DCCheck> {
 public:
  static constexpr const char* kName = GXREQ_STEP_DCCHECK;
  using GXReqStepOf::GXReqStepOf;

  HRESULT ExecStep(IGXRequest* request) override;
  // The cache look-up and the cached reply written to the stream never wait.
  bool Waits(IGXRequest*) override { return false; }
  // The same look-up from the client's fields alone: a hit is written to
  // `reply` (kAnswered), a miss needs the request made (kRun).
  GXStepAhead Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output) override;

 private:
  ~GXReqStep_DCCheck() override = default;

  GXKeptObject<IGXReposit> m_cache{GX_REPOSIT_NAME, IID_IGXReposit};
};
