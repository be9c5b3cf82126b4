// The request manager module (libreqmanager): its module interface, the
// callback a manager's handler threads report to, the context names of its
// managers, and its result codes and message ids (facility 0x0B, "gxreq").
//
// Requests, their faces and IGXRequestMgr itself are in gx/request.h; the
// wait queue's interface in gx/queue.h; steps in gx/request_step.h.
#pragma once

#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {CE021A00-8B5D-11CF-970C-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleReq_Basic =
    GX_GUID(0xCE021A00, 0x8B5D, 0x11CF, 0x97, 0x0C, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

// Told when a handler thread of the manager it was given to starts and ends
// (the transaction manager marks its threads this way).
struct IGXReqMgrCB : IGXObject {
  virtual HRESULT ThreadInit() = 0;
  virtual HRESULT ThreadRelease() = 0;

 protected:
  ~IGXReqMgrCB() = default;
};

struct IGXRequestAdmin;  // gx/request.h

// Asked of a request manager: runs one of its new requests on the calling
// thread instead of a handler thread, for a caller that would otherwise
// queue it and wait. Take makes the request running on the calling thread
// (GXE_NOTAVAILABLE when it is not this manager's new request, the
// manager's threads need a set-up of their own, or the calling thread is
// running a request's steps already; GXE_REQ_THREADMAX when the
// manager has ThreadMax threads already, its handler threads and callers
// running its requests: the calling thread counts as a handler thread, in
// ThreadMax and the thread statistics, from Take until Run returns or the
// request leaves it otherwise); Run then runs its steps
// until it ends or a step gives it away (suspends or queues it). A taken
// request that is not run is queued with SetState(3).
// RunUntilWait, for a caller that must not wait (an event loop), takes a new
// request of this manager and runs its steps on the calling thread while
// each says it does not wait (IGXRequestStepWaits); at the first step that
// may, the request is queued (SetState(3)) and a handler thread runs it from
// that step on. The calling thread takes no ThreadMax place: it runs no step
// that waits. GX_OK once the request has ended or is queued; otherwise (as
// Take's GXE_NOTAVAILABLE) nothing was done and the caller queues it.
struct IGXRequestRunHere : IGXObject {
  virtual HRESULT Take(IGXRequestAdmin* request) = 0;
  virtual HRESULT Run(IGXRequestAdmin* request) = 0;
  virtual HRESULT RunUntilWait(IGXRequestAdmin* request) = 0;

 protected:
  ~IGXRequestRunHere() = default;
};

struct IGXModuleReq : IGXModule {
  // A manager with no name and no callback; the caller gets the only
  // reference. GXE_POINTER, GXE_OUTOFMEMORY.
  virtual HRESULT CreateReqMgr(IGXObject** out) = 0;
  // A manager with that name and callback. GX_XAREQMGR and GX_UNBOUNDEDREQMGR
  // are registered in the context under their context names below; a named
  // manager is handed the event log and the thread service. A null name
  // gives the bare manager.
  virtual HRESULT CreateReqMgrByName(const char* name, IGXReqMgrCB* callback, IGXObject** out) = 0;

 protected:
  ~IGXModuleReq() = default;
};

// Context names.
inline constexpr char GX_MODULEREQ_NAME[] = "IID_IGXModuleReq";
inline constexpr char GX_UNBOUNDEDREQUESTMGR_NAME[] = "IID_IGXUnboundedRequestMgr";
inline constexpr char GX_XAREQUESTMGR_NAME[] = "IID_IGXXARequestMgr";
// Manager names.
inline constexpr char GX_UNBOUNDEDREQMGR[] = "UnboundedReqMgr";  // no thread limit, ThreadMin 0
inline constexpr char GX_XAREQMGR[] = "XAReqMgr";                // own settings below ENG\<n>\REQ\XAReqMgr

// Result codes.
constexpr HRESULT GXE_REQ_NOTFOUND = 0x800B0001;      // no request of that id
constexpr HRESULT GXE_REQ_BADSTATE = 0x800B0002;      // not a request state
constexpr HRESULT GXE_REQ_NOTHREADMOD = 0x800B0003;   // the manager has no thread service
constexpr HRESULT GXE_REQ_NOTALLOWED = 0x800B0004;    // state change not allowed
constexpr HRESULT GXE_REQ_NOQUEUE = 0x800B0005;       // no manager, or the manager has no queue
constexpr HRESULT GXE_REQ_THREADMAX = 0x800B0006;     // ThreadMax reached
constexpr HRESULT GXE_REQ_THREADMIN = 0x800B0007;     // ThreadMin reached
constexpr HRESULT GXE_REQ_SHUTDOWN = 0x800B0008;      // the manager has been shut down
constexpr HRESULT GXE_REQ_WAITTIMEOUT = 0x800B0009;   // a wait in the queue timed out

// Message ids (texts in "gxreq").
constexpr unsigned long GXMSG_REQ_STARTUP_FEW = 0x800B000A;    // Startup added fewer than ThreadMin threads
constexpr unsigned long GXMSG_REQ_STEPMAX = 0x800B000B;        // recorded on a request that reached StepMax
constexpr unsigned long GXMSG_REQ_THREAD_ADDED = 0x800B000C;
constexpr unsigned long GXMSG_REQ_THREAD_DELETED = 0x800B000D;
constexpr unsigned long GXMSG_REQ_QUEUE_NOTHREAD = 0x800B000E;  // queueing could not add a thread
constexpr unsigned long GXMSG_REQ_QUEUE_NOSELF = 0x800B000F;    // the queue could not get the calling thread
constexpr unsigned long GXMSG_REQ_REDIRECTED = 0x800B0010;      // sent to another engine (host, port, hops)
constexpr unsigned long GXMSG_REQ_NOCLASS = 0x800B0011;         // the request text names no class
constexpr unsigned long GXMSG_REQ_SHUTDOWN_BUSY = 0x800B0012;   // Shutdown left threads running a request (count)
