// GXEvalModule: the evaluator module (libexpreval). The evaluator logs
// through the module's event log and its message database "gxeval". The
// context holds the evaluator, which holds the module: the last Uninit lets
// the context go. The evaluator needs no context and serves on for those
// who still hold it.
#pragma once

#include "gx/eval.h"
#include "gx/module_base.h"

// Registered at the first Init: the module itself, then (Start) the
// evaluator as "IID_IGXEvalMgr", with the functions "locale" and "fmt"
// ("fmt" first in its list).
inline constexpr GXModuleName kEvalNames[] = {
    {GX_EVAL_MODULE_NAME, &IID_IGXModuleEval},
};
inline constexpr GXModuleSurface kEvalSurface{
    .ownIid = &IID_IGXModuleEval,
    .names = kEvalNames,
    .msgDB = "gxeval",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

class GXEvalModule final : public GXModuleBase<IGXModuleEval> {
 public:
  GXEvalModule() : GXModuleBase(kEvalSurface) {}

  // A new evaluator of this module, without functions (GXE_CF_FAIL when it
  // cannot be made).
  HRESULT CreateEvalMgr(IGXObject** out) override;

 private:
  ~GXEvalModule() override = default;
  HRESULT Start(IGXContext* context) override;
};
