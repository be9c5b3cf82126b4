// GXReqStep_Bind: asks a binder for an executor of the request's class and
// leaves it in the request input as "GX_exec" for the execute step.
#pragma once

#include "gx/binder.h"
#include "gx/kept_object.h"
#include "gx/reqstep.h"
#include "gx/value.h"
#include "req_step.h"

// Nonzero when the list holds "IS_SERVLET_REQUEST" (of any type).
int GXIsServletReq(IGXValList* list);

class GXReqStep_Bind final : public GXReqStepOf<GXReqStep_Bind> {
 public:
  static constexpr const char* kName = GXREQ_STEP_BIND;
  using GXReqStepOf::GXReqStepOf;

  // 0 when bound, and when there is nothing to bind (no context, no class,
  // no input list, no binder). A binder failure, and a binder that answers
  // success without an executor, record message 0x800C0001 on the request
  // and fail it: with the binder's code, or GXE_NOTAVAILABLE for the missing
  // executor.
  HRESULT ExecStep(IGXRequest* request) override;
  // Binding may wait; a request without a class is passed by.
  bool Waits(IGXRequest* request) override { return HasClass(request); }

 private:
  ~GXReqStep_Bind() override = default;

  // Whatever is registered under each name: a servlet request takes the
  // servlet engine's entry when there is one, even if it is no binder.
  GXKeptObject<IGXObject> m_servletBinder{"IID_IGXBinderServlet", IID_IGXObject};
  GXKeptObject<IGXObject> m_binder{GX_BINDER_NAME, IID_IGXObject};
};
