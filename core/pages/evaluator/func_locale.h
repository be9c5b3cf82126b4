// "locale": the text of an input value, named by the one argument. The
// result refers to the input list's own text (type 30 with GXVT_BYREF).
#pragma once

#include "eval_func.h"

class GXEvalFunc_loc final : public GXEvalFunc {
 public:
  GXEvalFunc_loc() : GXEvalFunc("locale") {}
  HRESULT Exec(tagGXVAL* args, unsigned long count, GXEvalMgr* evaluator, IGXObject* data,
               IGXObject* inputs, tagGXVAL* result, IGXNLSEnvironment* nls) override;

 private:
  ~GXEvalFunc_loc() override = default;
};
