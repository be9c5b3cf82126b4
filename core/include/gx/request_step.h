// IGXRequestStep: one step of a request's chain. A handler thread runs the
// request's current step, then asks it for the next one.
// IGXRequestStepWaits: asked of a step, whether it may wait for a request.
#pragma once

#include "gx/request.h"
#include "gx/types.h"
#include "gx/unknown.h"

// What ExecStep may return besides 0 (go on) and a failure.
constexpr HRESULT GXSTEP_HANDED_ON = 5;  // the request was handed on (ends it with notification kind 5)

struct IGXRequestStep : IGXObject {
  virtual HRESULT ExecStep(IGXRequest* request) = 0;
  // The step after this one for the request, counted, or null at the end of
  // the chain.
  virtual HRESULT NextStep(IGXRequest* request, IGXRequestStep** next) = 0;
  // Sets the step that follows this one in its list.
  virtual HRESULT NextStepInit(IGXRequestStep* next) = 0;

 protected:
  ~IGXRequestStep() = default;
};

// Asked of a step (QueryInterface): whether its ExecStep may wait for this
// request, on I/O, another process, a lock held long or application code.
// A thread that must not wait (an event loop serving many clients) runs a
// request's steps while each says no and hands the request to a handler
// thread at the first that may (IGXRequestRunHere::RunUntilWait). A step
// without this face may wait.
struct IGXRequestStepWaits : IGXObject {
  virtual bool Waits(IGXRequest* request) = 0;

 protected:
  ~IGXRequestStepWaits() = default;
};
