// GXRequestAdmin: one request. It answers IGXRequestAdmin itself and
// IGXRequest and IGXNotifySource through its faces. Its state changes are in
// request_state.cpp, its text reader in request_text_reader.cpp.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>

#include "gx/word_lock.h"
#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/object.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/stream.h"
#include "gx/thread.h"
#include "gx/recycled.h"
#include "notify_list.h"
#include "request_faces.h"

class GXReqMgr;

class GXRequestAdmin final : public IGXRequestAdmin, public GXRecycled<GXRequestAdmin> {
 public:
  // State 1, counted as created and alive by the manager; the objects are
  // kept counted (each may be null).
  GXRequestAdmin(GXReqMgr* manager, const GUID& classId, const tagGXRequestID& id, IGXObject* step,
                 IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra);

  // IGXRequestAdmin
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetID(tagGXRequestID* out) override;
  HRESULT GetState(unsigned long* out) override;
  HRESULT SetState(unsigned long state) override;
  HRESULT Kill(unsigned long reserved) override;
  HRESULT PrepRequest(unsigned long a, unsigned long b, IGXConn* connection, IGXStream* stream,
                      IGXBuffer* text) override;
  HRESULT DoChore() override;

  // Class operations; the IGXRequest face forwards to them.
  HRESULT GetThread(IGXObject** out);
  HRESULT SetThread(IGXObject* thread);
  HRESULT GetManager(IGXObject** out);
  HRESULT GetCLSID(GUID* out);
  HRESULT SetCLSID(const GUID& classId);
  HRESULT GetStep(IGXObject** out);
  HRESULT SetStep(IGXObject* step);
  // SetStep with the caller's reference, which passes to the request.
  void AdoptStep(GXPtr<IGXObject> step);
  HRESULT GetDataOut(IGXObject** out);
  HRESULT SetDataOut(IGXObject* data);
  HRESULT GetDataIn(IGXObject** out);
  HRESULT SetDataIn(IGXObject* data);
  HRESULT AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                    unsigned long* cookie);
  HRESULT DelNotify(unsigned long cookie);
  // Tells every client kind | 0x40000.
  HRESULT NotifyClients(unsigned long kind, unsigned long a, unsigned long b);

  // What a handler thread does with the request (handler_thread.cpp).
  // Makes the request running on `thread` when it is queued and no thread
  // has it; false otherwise.
  bool TakeForRun(IGXThread* thread);
  // The same for a new request of `manager` that the calling thread runs
  // itself (IGXRequestRunHere); the request then holds one of the manager's
  // thread places (GXReqMgr::HereBegins) until Run claims it or the request
  // leaves the thread otherwise (queued, suspended, ended, killed).
  // GXE_NOTAVAILABLE when it cannot be taken, GXE_REQ_THREADMAX at ThreadMax.
  // Without `place` (RunUntilWait: the thread runs no step that waits) the
  // request takes no thread place.
  HRESULT TakeHere(GXReqMgr* manager, IGXThread* thread, bool place = true);
  // What Run takes over from TakeHere, under one lock: the thread the
  // request was taken for, when the calling thread took it and it still
  // names that thread (else empty), and the thread place it holds, moved out
  // for Run to give back when the steps return (false when it holds none
  // any more, or the request is not the caller's).
  struct HereRun {
    GXPtr<IGXThread> thread;
    bool slot = false;
  };
  HereRun BeginHereRun();
  bool IsThreadAssigned(IGXThread* thread) const;
  unsigned long State() const;
  // Ends the request: state 0, then the clients hear how (GXREQ_END_...).
  void EndRun(unsigned long how);
  // Ends a request that is in state `expected` with no thread holding it as
  // failed: the error recorded on it, then its clients hear GXREQ_END_FAILED.
  // False, and nothing done, when it is in another state or held.
  bool FailUnowned(unsigned long expected, HRESULT code, const char* text);
  // Detaches the thread when it is still `thread`.
  void LeaveThread(IGXThread* thread);
  GXPtr<IGXObject> Step() const;
  // Whether `thread` holds the request, its state and its step, read together
  // (what the step loop asks before and after each step).
  struct RunView {
    bool assigned = false;
    unsigned long state = 0;
    const IGXObject* stepAt = nullptr;  // the step's address, to compare only
    GXPtr<IGXObject> step;              // counted only when asked, and while assigned and running
  };
  RunView View(IGXThread* thread, bool countedStep = true) const;
  IGXRequest* Face() { return &m_face; }
  const tagGXRequestID& Id() const { return m_id; }

  // What PrepRequest left, for the request text reader.
  struct Prepared {
    unsigned long a = 0;
    unsigned long b = 0;
    GXPtr<IGXConn> connection;
    GXPtr<IGXStream> stream;
    GXPtr<IGXBuffer> text;
  };
  Prepared PreparedParts() const;
  GXPtr<GXReqMgr> Manager() const;

 private:
  ~GXRequestAdmin();
  void KillInternal();
  // Gives back the thread place a taken request held (m_hereSlot, taken out
  // under the mutex by the caller, with the manager it was read with).
  static void GiveBackHereSlot(bool slot, GXReqMgr* manager);
  HRESULT Queue(unsigned long current);
  HRESULT Suspend(unsigned long current);

  GXBasic m_ref;
  GXDllLock m_lock;
  const tagGXRequestID m_id;
  const uint64_t m_startNs;

  mutable GXWordLock m_mutex;  // everything below up to the notify list
  GXPtr<GXReqMgr> m_manager;   // cleared by Kill
  GUID m_classId;
  unsigned long m_state = GXREQ_STATE_NEW;
  GXPtr<IGXThread> m_thread;
  GXPtr<IGXObject> m_step;
  GXPtr<IGXObject> m_dataIn;
  GXPtr<IGXObject> m_dataOut;
  GXPtr<IGXObject> m_extra;
  Prepared m_prepared;
  // A taken request holds one of its manager's thread places (always
  // m_manager's: Kill clears both), and records who took it.
  bool m_hereSlot = false;
  const IGXThread* m_hereThread = nullptr;  // compared only
  std::thread::id m_hereOwner;

  GXNotifyList m_notify;
  GXRequest m_face{this};
  GXRequestNotifySRC m_notifyFace{this};
};
