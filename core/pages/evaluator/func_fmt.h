// "fmt": the value a name gives in the data object, formatted by the second
// argument (a number or date pattern). Without a data object it hands back
// its first argument.
#pragma once

#include "eval_func.h"

class GXEvalFunc_fmt final : public GXEvalFunc {
 public:
  GXEvalFunc_fmt() : GXEvalFunc("fmt") {}
  HRESULT Exec(tagGXVAL* args, unsigned long count, GXEvalMgr* evaluator, IGXObject* data,
               IGXObject* inputs, tagGXVAL* result, IGXNLSEnvironment* nls) override;

 private:
  ~GXEvalFunc_fmt() override = default;
};
