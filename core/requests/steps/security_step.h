// GXReqStep_Security: may the caller run the request's AppLogic? The server's
// authorizor ("IID_IGXAuthorizor") is asked for the right "EXECUTE" in the
// ACL domain "tavo:acl,logic" on the ACL named by the class id, for the
// principal of the caller's session ("gx_session_id_<application>" in the
// request input). Where no decision can be made, the configured default
// access level decides (default_access.h).
#pragma once

#include "gx/kept_object.h"
#include "gx/reqstep.h"
#include "gx/security.h"
#include "req_step.h"

class GXReqStep_Security final : public GXReqStepOf<GXReqStep_Security> {
 public:
  static constexpr const char* kName = GXREQ_STEP_SECURITY;
  using GXReqStepOf::GXReqStepOf;

  // 0 lets the request go on; a refusal logs 0x800C0004 with the class id
  // and returns GXE_NOTAVAILABLE. A request without class or input passes; any
  // other is refused once the module has stopped (no context to ask).
  HRESULT ExecStep(IGXRequest* request) override;
  // Only the authorizor may wait (a directory, a session of another
  // engine): without one, or for a request without a class, the step does not.
  bool Waits(IGXRequest* request) override;
  // Passes when no authorizor is registered and the default access level of
  // the class's application lets an undecided caller in, as ExecStep would;
  // anything else (an ACL to ask) needs the request.
  GXStepAhead Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output) override;

 private:
  ~GXReqStep_Security() override = default;

  // Any object under the name counts as an authorizor for whether the step
  // waits or passes ahead; only one answering IGXAuthorizor judges.
  GXKeptObject<IGXObject> m_registered{GX_AUTHORIZOR_NAME, IID_IGXObject};
  GXKeptObject<IGXAuthorizor> m_authorizor{GX_AUTHORIZOR_NAME, IID_IGXAuthorizor};
};
