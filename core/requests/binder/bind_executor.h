// GXBindU_Exec: runs one request on the engine the unit binder chose. It
// creates the request on that engine's manager, suspends the local request
// and queues the peer's; when the peer's ends, the local request goes on
// (done) or ends failed with the error recorded (failed, cancelled, timed
// out): partial output is never answered as success. An executor released
// without Execute still gives back its entry's pending bind.
//
// When the engine could not be reached, broke or did not answer in time, it
// is marked down (GXBinderU::MarkDown). A GET or HEAD request whose peer
// failed so before any of its output reached the local stream then runs
// once here instead, through the next binder: nothing of it went out, and
// those methods may be repeated. Any other request ends failed.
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
  // The peer failed with `error` (a connection failure when its facility is
  // the connection manager's): marks it down and, when the request may run
  // here, gives the local request the step that runs it here. False when
  // the request is to end failed.
  bool RunHereInstead(IGXRequestAdmin* local, IGXObject* peer, HRESULT error);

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
  bool m_repeatable = false;  // a GET or HEAD (from Execute on)
  GXPtr<IGXObject> m_context;  // Execute's, for a run here
  Notifier m_notifier{this};
};

// Ends the request it is set on as failed with its error: the step a local
// request is given when its peer request did not end done.
class GXFailStep;
GXPtr<IGXObject> MakeFailStep(HRESULT error);

}  // namespace gx::bindu
