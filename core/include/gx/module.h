// The module interface and the client (holder) interfaces through which the
// context hands services to the objects that use them.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"

// The interface of a module class: one per library, Init counted.
struct IGXModule : IGXObject {
  // The argument is the server context (GXGetContext finds it). Always 0.
  virtual HRESULT Init(IGXObject* context) = 0;
  // Counts one Init down; releases nothing. Always 0.
  virtual HRESULT Uninit(IGXObject* context) = 0;

 protected:
  ~IGXModule() = default;
};

// How a module's first Init went, for the loader that counts the modules
// started: GX_OK, or why the module could not start (it then serves
// nothing). A module that does not answer it is taken as started.
struct IGXModuleStatus : IGXObject {
  virtual HRESULT GetStartResult(HRESULT* result) = 0;

 protected:
  ~IGXModuleStatus() = default;
};

// A holder of one service: SetObject hands the owner a service (null clears
// it), GetObject gives the current one back with one reference (null when
// empty). GXUseContext calls a holder through this interface, so every typed
// client below, and any client interface a module declares, derives from it
// and adds nothing.
struct IGXObjectClient : IGXObject {
  virtual HRESULT SetObject(IGXObject* service) = 0;
  virtual HRESULT GetObject(IGXObject** out) = 0;

 protected:
  ~IGXObjectClient() = default;
};

// Typed clients: the same slots, distinct types, so one class can be several
// holders at once. The event log's client, IGXEventLogClient, is declared
// with the log (gx/eventlog.h).
struct IGXModuleThreadClient : IGXObjectClient {
 protected:
  ~IGXModuleThreadClient() = default;
};

struct IGXQueueClient : IGXObjectClient {
 protected:
  ~IGXQueueClient() = default;
};

struct IGXConnMgrClient : IGXObjectClient {
 protected:
  ~IGXConnMgrClient() = default;
};

struct IGXEventMgrClient : IGXObjectClient {
 protected:
  ~IGXEventMgrClient() = default;
};

// The holder of a request manager ("IID_IGXRequestMgr").
struct IGXRequestMgrClient : IGXObjectClient {
 protected:
  ~IGXRequestMgrClient() = default;
};

struct IGXBinderClient : IGXObjectClient {
 protected:
  ~IGXBinderClient() = default;
};

// The holder of the expression evaluator ("IID_IGXEvalMgr").
struct IGXEvalMgrClient : IGXObjectClient {
 protected:
  ~IGXEvalMgrClient() = default;
};
