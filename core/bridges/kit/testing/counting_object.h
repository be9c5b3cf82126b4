// A native object for the bridge tests that counts its references and
// answers IUnknown and IGXObject only; GXCounted is the count that the test
// reads, which fakes of other interfaces share.
#pragma once

#include <atomic>

#include "gx/connmgr.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/results.h"
#include "gx/thread.h"
#include "gx/unknown.h"

struct GXCounted {
  virtual ~GXCounted() = default;
  std::atomic<long> refs{1};
};

class CountingObject : public IGXObject, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXObject*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  // Never deletes itself: the test owns it and reads the count.
  unsigned long Release() override { return --refs; }
};

// A stand-in for the services that holders only keep: it is an event log,
// an event manager, a thread module, a connection manager, a remote request
// module and a request manager, answers each of those ids (and IUnknown and
// IGXObject) with that interface of itself, and counts. A holder casts what
// it was given to the interface it asked for, so the stand-in must really be
// that interface. No operation of it is ever called; each answers
// GXE_NOTAVAILABLE.
class ServiceStandIn final : public IGXEventLog,
                             public IGXEventMgr,
                             public IGXModuleThread,
                             public IGXConnMgr,
                             public IGXModuleReqRemote,
                             public IGXRequestMgr,
                             public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IGXObject) *out = Identity();
    else if (iid == IID_IGXEventLog) *out = static_cast<IGXEventLog*>(this);
    else if (iid == IID_IGXEventMgr) *out = static_cast<IGXEventMgr*>(this);
    else if (iid == IID_IGXModuleThread) *out = static_cast<IGXModuleThread*>(this);
    else if (iid == IID_IGXConnMgr) *out = static_cast<IGXConnMgr*>(this);
    else if (iid == IID_IGXModuleReqRemote) *out = static_cast<IGXModuleReqRemote*>(this);
    else if (iid == IID_IGXRequestMgr) *out = static_cast<IGXRequestMgr*>(this);
    else return GXE_CF_NOINTERFACE;
    AddRef();
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  // Never deletes itself: the test owns it and reads the count.
  unsigned long Release() override { return --refs; }
  // The one IGXObject that stands for the object (what IUnknown answers).
  IGXObject* Identity() { return static_cast<IGXEventLog*>(this); }

  // IGXEventLog
  HRESULT Initialize() override { return GXE_NOTAVAILABLE; }
  HRESULT SetSchedule(unsigned long, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT WriteLog(long, unsigned long, const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT Flush() override { return GXE_NOTAVAILABLE; }
  // IGXEventMgr
  HRESULT CreateEvent(IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateTimer(unsigned long, unsigned long, IGXEventTimerCallback*, IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetEvent(unsigned long, unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT SetEvent(IGXThread*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT ClearEvents(IGXThread*) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateAlarm(unsigned long, unsigned long, IGXEventTimerCallback*, IGXObject**) override {
    return GXE_NOTAVAILABLE;
  }
  // IGXModuleThread
  HRESULT CreateThread(IGXThread**, GXThreadProc, void*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetCurrentThread(IGXThread**) override { return GXE_NOTAVAILABLE; }
  HRESULT Wait(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT Sleep(unsigned long, unsigned long) override { return GXE_NOTAVAILABLE; }
  // IGXConnMgr and IGXRequestMgr
  HRESULT Shutdown() override { return GXE_NOTAVAILABLE; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept**) override { return GXE_NOTAVAILABLE; }
  HRESULT MakeConn(unsigned long, unsigned short, IGXConn**, unsigned short*) override { return GXE_NOTAVAILABLE; }
  // IGXModuleReqRemote
  HRESULT Init(IGXObject*) override { return GXE_NOTAVAILABLE; }
  HRESULT Uninit(IGXObject*) override { return GXE_NOTAVAILABLE; }
  HRESULT FindReqMgr(unsigned long, unsigned short, IGXObject**) override { return GXE_NOTAVAILABLE; }
  // IGXRequestMgr
  HRESULT NewRequest(const GUID&, unsigned long, unsigned long, IGXObject*, IGXObject*, IGXObject*, IGXObject*,
                     unsigned long, unsigned long, IGXRequestAdmin**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetRequest(IGXObject*, tagGXRequestID*, IGXRequestAdmin**) override { return GXE_NOTAVAILABLE; }
  HRESULT Startup() override { return GXE_NOTAVAILABLE; }
};
