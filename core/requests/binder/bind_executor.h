// GXBindU_Exec: runs one request on the engine the unit binder chose. It
// creates the request on that engine's manager, suspends the local request
// and queues the peer's; when the peer's ends, the local request goes on
// (done) or ends failed with the error recorded (failed, cancelled, timed
// out): partial output is never answered as success. An executor released
// without Execute still gives back its entry's pending bind.
//
// A request runs once. Only a request that never reached the peer (the
// connection could not be made, or its message could not be written whole)
// runs elsewhere: here, through the next binder, and the peer is marked
// down (GXBinderU::MarkDown). A request the peer received is never run
// again: it ends failed with the peer's own error when the peer answered,
// with GXE_CONN_CLOSED when the connection broke before the answer (the
// peer stopped or crashed while it ran the request) and with
// GXE_CONN_TIMEOUT when the answer did not come within the reply time-out;
// the last two mark the peer down.
#pragma once

#include <atomic>

#include "gx/basic.h"
#include "gx/exec.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "unit_binder.h"

namespace gx::bindu {

class GXBindU_Exec final : public IGXExec {
 public:
  GXBindU_Exec(const GUID& classId, unsigned long flags, IGXRequestMgr* manager, GXBinderU* binder, long type,
               uint16_t port, uint32_t host, size_t index);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra, unsigned long a,
                  unsigned long b, unsigned long c, IGXObject* context, IGXObject* request) override;

 private:
  class Notifier final : public IGXNotify {
   public:
    explicit Notifier(GXBindU_Exec* owner) : m_owner(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    unsigned long AddRef() override { return m_owner->AddRef(); }
    unsigned long Release() override { return m_owner->Release(); }
    HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                     unsigned long cookie) override;

   private:
    GXBindU_Exec* m_owner;
  };

  ~GXBindU_Exec();
  HRESULT Run(IGXObject* input, IGXObject* output, IGXObject* extra, IGXObject* request);
  void GiveBackBind();
  // The suspended local request is settled once: by the end of the peer's
  // request or by Run when the peer's could not be sent. True for the first.
  bool Settle() { return !m_settled.exchange(true); }
  // The peer's request could not be sent (`error`): a connection failure
  // marks the peer down and gives the local request the step that runs it
  // here (0); anything else ends it failed (the failure).
  HRESULT NotSent(IGXRequestAdmin* local, HRESULT error);
  // The peer's request ended failed: the local request ends failed with the
  // peer's error, or with the loss of the peer (which is marked down).
  void PeerFailed(IGXRequestAdmin* local, IGXObject* peer);

  GXBasic m_ref;
  GXDllLock m_lock;
  GUID m_classId;
  unsigned long m_flags;
  GXPtr<IGXRequestMgr> m_manager;
  GXPtr<GXBinderU> m_binder;
  long m_type;
  uint16_t m_port;
  uint32_t m_host;
  size_t m_index;
  std::atomic<bool> m_bindGivenBack{false};
  std::atomic<bool> m_settled{false};
  GXPtr<IGXObject> m_context;  // Execute's, for a run here
  Notifier m_notifier{this};
};

// Ends the request it is set on as failed with its error: the step a local
// request is given when its peer request did not end done.
class GXFailStep;
GXPtr<IGXObject> MakeFailStep(HRESULT error);

}  // namespace gx::bindu
