// GXRequestPAdmin: a request that runs on a peer engine. Its creator treats
// it as a local request: fills it, registers for notification, queues it
// (SetState(3) sends the request message) and waits for the end that the
// final reply, the loss of the connection or the reply time-out brings. It
// ends once: later answers find it ended and change nothing.
#pragma once

#include <atomic>
#include <mutex>

#include "../manager/notify_list.h"
#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/eventmgr.h"
#include "gx/object.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/ptr.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "reply_timer.h"

namespace gx::reqp {

class GXReqPMgr;
class GXRequestPAdmin;
class GXRequestPCC;

// The step-facing face; forwards to its proxy.
class GXRequestP final : public IGXRequest {
 public:
  explicit GXRequestP(GXRequestPAdmin* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetThread(IGXObject** out) override;
  HRESULT GetManager(IGXObject** out) override;
  HRESULT GetCLSID(GUID* out) override;
  HRESULT SetCLSID(const GUID& classId) override;
  HRESULT GetStep(IGXObject** out) override;
  HRESULT SetStep(IGXObject* step) override;
  HRESULT GetDataOut(IGXObject** out) override;
  HRESULT SetDataOut(IGXObject* data) override;
  HRESULT GetDataIn(IGXObject** out) override;
  HRESULT SetDataIn(IGXObject* data) override;

 private:
  GXRequestPAdmin* m_owner;
};

class GXRequestPNotifySRC final : public IGXNotifySource {
 public:
  explicit GXRequestPNotifySRC(GXRequestPAdmin* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                    unsigned long* cookie) override;
  HRESULT DelNotify(unsigned long cookie) override;

 private:
  GXRequestPAdmin* m_owner;
};

// The face of a creator that waits for the end on its own thread.
class GXRequestPWait final : public IGXRequestWait {
 public:
  explicit GXRequestPWait(GXRequestPAdmin* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT SendAndWait(unsigned long* status) override;
  HRESULT LostBy(HRESULT* why) override;

 private:
  GXRequestPAdmin* m_owner;
};

// While its final reply is awaited with a reply time-out, the proxy is
// armed on its module's reply timer (the link lives in the proxy), and it
// leaves the timer as it ends: the timer never keeps a finished proxy, its
// lists or its output stream.
class GXRequestPAdmin final : public IGXRequestAdmin, public ReplyTimer::Entry {
 public:
  GXRequestPAdmin(GXReqPMgr* manager, const GUID& classId, const tagGXRequestID& id, IGXObject* step,
                  IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetID(tagGXRequestID* out) override;
  HRESULT GetState(unsigned long* out) override;
  HRESULT SetState(unsigned long state) override;
  HRESULT Kill(unsigned long reserved) override;
  HRESULT PrepRequest(unsigned long, unsigned long, IGXConn*, IGXStream*, IGXBuffer*) override { return GX_OK; }
  HRESULT DoChore() override { return GX_OK; }

  HRESULT GetThread(IGXObject** out);
  HRESULT SetThread(IGXObject* thread);
  HRESULT GetManager(IGXObject** out);
  HRESULT GetCLSID(GUID* out);
  HRESULT SetCLSID(const GUID& classId);
  HRESULT GetStep(IGXObject** out);
  HRESULT SetStep(IGXObject* step);
  HRESULT GetDataOut(IGXObject** out);
  HRESULT SetDataOut(IGXObject* data);
  HRESULT GetDataIn(IGXObject** out);
  HRESULT SetDataIn(IGXObject* data);
  HRESULT AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                    unsigned long* cookie);
  HRESULT DelNotify(unsigned long cookie);
  HRESULT NotifyClients(unsigned long kind, unsigned long a, unsigned long b);

  // Builds and sends the request message (request_send.cpp). Never 0
  // without a message on its way.
  HRESULT SendToRemote();
  // Sends it and reads its answers on the calling thread until it ended
  // (request_wait.cpp).
  HRESULT SendAndWait(unsigned long* status);
  // The end of the request: state 0 and the clients told `status` (3 done,
  // 1 failed); only the first end counts. `output`, when valid, is a reply
  // already checked: it is unmarshalled into the output list first.
  void End(unsigned long status, IGXBuffer* output = nullptr);
  // Ends it failed because its connection broke: GXE_CONN_CLOSED is recorded
  // in its output list (so that whoever sent it can tell a lost engine).
  void EndBroken();
  // Ends it failed because its reply did not come in time: GXE_CONN_TIMEOUT
  // is recorded, as for a lost engine.
  void EndOverdue();
  bool Ended() const;
  // ReplyTimer::Entry: an overdue reply ends it (EndOverdue).
  void DeadlinePassed() override { EndOverdue(); }
  bool DeadlineMoot() const override { return Ended(); }
  void DeadlineHold() override { AddRef(); }
  void DeadlineRelease() override { Release(); }
  // The connection failure that ended it (EndBroken, EndOverdue), else 0.
  HRESULT LostBy() const;

 private:
  // Where the answers go: a waiting sender's connection and event, or
  // (none given) the callback on the connection's reading thread.
  struct Waiting {
    GXPtr<IGXConn> conn;
    GXPtr<IGXEvent> event;
    GXPtr<GXRequestPCC> handler;
  };
  HRESULT Send(Waiting* waiting);
  void Finish(unsigned long status, IGXBuffer* reply, HRESULT error);
  ~GXRequestPAdmin();
  GXPtr<GXReqPMgr> TakeManager();
  // Leaves the reply timer, once it has ended.
  void Disarm() {
    if (m_timer) m_timer->Disarm(*this);
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;  // the fields below
  unsigned long m_state = GXREQ_STATE_NEW;
  std::atomic<bool> m_ended{false};  // m_state is idle: set with it, read without the mutex
  unsigned long m_endStatus = 1;  // how it ended (3 done, 1 failed)
  HRESULT m_lostBy = 0;           // the connection failure that ended it
  GUID m_classId;
  const tagGXRequestID m_id;
  GXPtr<GXReqPMgr> m_manager;
  // Its module's reply timer, kept from the start: the proxy may end after
  // its manager let go of it.
  const std::shared_ptr<ReplyTimer> m_timer;
  GXPtr<IGXThread> m_thread;
  GXPtr<IGXObject> m_step, m_dataIn, m_dataOut, m_extra;
  GXNotifyList m_clients;
  GXRequestP m_face{this};
  GXRequestPNotifySRC m_source{this};
  GXRequestPWait m_wait{this};
};

}  // namespace gx::reqp
