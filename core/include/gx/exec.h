// The executor: what a binder hands out for a class id, and what the execute
// step runs with a request's input and output. AppLogics implement it.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"

struct IGXExec : IGXObject {
  // Runs once for one request. The execute step passes 0, the request's input
  // and output objects, null, 0, 0, 0, its context and the request. The
  // result becomes the step's result; a nonzero one is kept in the output as
  // "GX_execres".
  virtual HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output,
                          IGXObject* extra, unsigned long a, unsigned long b, unsigned long c,
                          IGXObject* context, IGXObject* request) = 0;

 protected:
  ~IGXExec() = default;
};

