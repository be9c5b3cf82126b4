// IGXRequestStep: one step of a request's chain. A handler thread runs the
// request's current step, then asks it for the next one.
// IGXRequestStepWaits: asked of a step, whether it may wait for a request.
// IGXRequestStepAhead: asked of a step, what it would do with a request the
// front door has not made yet.
#pragma once

#include "gx/iids.h"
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

struct IGXStream;
struct IGXValList;

// Next to the request manager's other faces (0x0800-0x08FF of gx/iids.h).
GX_DEFINE_IID(IGXRequestStepAhead, 0x0807);

// What a step says of a request that is not made yet (IGXRequestStepAhead).
enum class GXStepAhead {
  kPasses,    // it would neither refuse nor change the request: ask the next step
  kAnswered,  // it answered the request: the reply is written
  kRun,       // the request must be made and run through its list
};

// Asked of a step (QueryInterface) by a front door that would answer a
// request from the result cache before it makes the request (its text, its
// two value lists, the request object and the walk of its list). `fields`
// holds exactly what the request's input would hold from the client's
// fields once its text were read, and nothing else; the front door walks
// the list from its head while each step passes. A step without this face,
// or any doubt, is kRun: the request is then made as always, and nothing
// the step did here shows.
struct IGXRequestStepAhead : IGXObject {
  // kAnswered: the reply is written to `reply` and *output holds the
  // output list it goes with, counted for the caller.
  virtual GXStepAhead Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output) = 0;

 protected:
  ~IGXRequestStepAhead() = default;
};
