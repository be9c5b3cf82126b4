// Requests as the base library and the steps see them: the request's two
// faces (IGXRequest for steps, IGXRequestAdmin for its creator and manager),
// the request manager that makes them, request states and notification kinds,
// and the calls that record an error on a request and create one through the
// context.
#pragma once

#include <cstdint>
#include <string>

#include "gx/context.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

struct IGXConn;
struct IGXStream;
struct IGXRequestStep;  // a step of a request's chain (ExecStep, NextStep, NextStepInit)

// The manager's 64-bit request counter as two words.
struct tagGXRequestID {
  uint32_t low;
  uint32_t high;
};
using GXRequestID = tagGXRequestID;

// Request states.
enum : unsigned long {
  GXREQ_STATE_IDLE = 0,       // finished, failed or killed
  GXREQ_STATE_NEW = 1,        // created, not yet queued
  GXREQ_STATE_RUNNING = 2,    // owned by a handler thread
  GXREQ_STATE_QUEUED = 3,     // waiting in its manager's queue
  GXREQ_STATE_SUSPENDED = 4,  // waiting outside the queue, its step already moved on
};

// What a request's notify clients receive as kind: GXREQ_NOTIFY | how it ended.
constexpr unsigned long GXREQ_NOTIFY = 0x40000;
constexpr unsigned long GXREQ_NOTIFY_MASK = 0xFFFF0000;
enum : unsigned long {
  GXREQ_END_FAILED = 1,   // a step failed, or StepMax was reached
  GXREQ_END_DONE = 3,     // no step left
  GXREQ_END_STEP5 = 5,    // a step returned 5
};

// The step-facing face of a request.
struct IGXRequest : IGXObject {
  virtual HRESULT GetThread(IGXObject** out) = 0;
  virtual HRESULT GetManager(IGXObject** out) = 0;
  virtual HRESULT GetCLSID(GUID* out) = 0;
  virtual HRESULT SetCLSID(const GUID& classId) = 0;
  virtual HRESULT GetStep(IGXObject** out) = 0;
  virtual HRESULT SetStep(IGXObject* step) = 0;
  virtual HRESULT GetDataOut(IGXObject** out) = 0;
  virtual HRESULT SetDataOut(IGXObject* data) = 0;
  virtual HRESULT GetDataIn(IGXObject** out) = 0;
  virtual HRESULT SetDataIn(IGXObject* data) = 0;

 protected:
  ~IGXRequest() = default;
};

// The creator's and manager's face of a request.
struct IGXRequestAdmin : IGXObject {
  virtual HRESULT GetID(tagGXRequestID* out) = 0;
  virtual HRESULT GetState(unsigned long* out) = 0;
  virtual HRESULT SetState(unsigned long state) = 0;
  virtual HRESULT Kill(unsigned long reserved) = 0;
  // Called once before the request is queued; keeps each non-null object counted.
  virtual HRESULT PrepRequest(unsigned long a, unsigned long b, IGXConn* connection, IGXStream* stream,
                              IGXBuffer* text) = 0;
  virtual HRESULT DoChore() = 0;

 protected:
  ~IGXRequestAdmin() = default;
};

// A request manager (the engine's default one is registered as
// "IID_IGXRequestMgr").
struct IGXRequestMgr : IGXObject {
  // a and b must be 0; the last two numbers are not used. The request is new
  // (state 1), not queued, with the creator's reference in *out.
  virtual HRESULT NewRequest(const GUID& classId, unsigned long a, unsigned long b, IGXObject* step,
                             IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra,
                             unsigned long c, unsigned long d, IGXRequestAdmin** out) = 0;
  virtual HRESULT GetRequest(IGXObject* reserved, tagGXRequestID* id, IGXRequestAdmin** out) = 0;
  virtual HRESULT Startup() = 0;
  virtual HRESULT Shutdown() = 0;

 protected:
  ~IGXRequestMgr() = default;
};

// The context name of the engine's default request manager.
inline constexpr char GX_REQUESTMGR_NAME[] = "IID_IGXRequestMgr";

// --- Errors recorded on a request -------------------------------------------
//
// GXReqError keeps the error in the request's output value list, where the
// reply is built from: the code as an unsigned 32-bit value (type 19) under
// "GX_errcode" and the text (type 30, empty when none was given) under
// "GX_errtext". A later error replaces an earlier one. A request without an
// output object gets a new value list as its output.
inline constexpr char GX_REQ_ERRCODE[] = "GX_errcode";
inline constexpr char GX_REQ_ERRTEXT[] = "GX_errtext";

// 0, or: GXE_POINTER for a null request; the request's own failure to give or
// take its output; GXE_NOINTERFACE when its output is not a value list;
// GXE_OUTOFMEMORY.
HRESULT GXReqError(IGXRequest* request, unsigned long code, const char* text);
// The error recorded on the request: 0 and the code and text; GXE_NOTAVAILABLE
// when none is recorded. text may be null.
HRESULT GXReqGetError(IGXRequest* request, HRESULT* code, std::string* text);

// --- Creating a request through the context ----------------------------------
//
// Makes a new request (state 1, not queued) for the class id on the engine's
// default request manager ("IID_IGXRequestMgr" in the context), with the step
// (list), input, output and extra objects. When a or b is nonzero they are
// handed to the request's PrepRequest (the second is the number a redirect
// echoes). flags and the reserved numbers are not interpreted: whether the
// caller waits for the request is the caller's business.
// Results: 0 and *request with the caller's reference; GXE_POINTER for a
// null context, class id or out-pointer; the lookup's code when there is no
// request manager; the manager's NewRequest result; PrepRequest's result (the
// request is then killed).
HRESULT GXContextCreateRequestAdmin(IGXContext* context, const GUID* classId, unsigned long flags,
                                    unsigned long reserved1, IGXObject* step, IGXObject* dataIn,
                                    IGXObject* dataOut, IGXObject* extra, unsigned long reserved2,
                                    unsigned long reserved3, unsigned long a, unsigned long b,
                                    IGXRequestAdmin** request);
