// The services a classic driver module keeps for itself: its own request
// manager (for the asynchronous operations), made at the first Init through
// "IID_IGXModuleReq" and never registered in the context, with its thread
// limits sent as administration command 100; and the connection cache's
// cleaner on the event manager's periodic timer.
#pragma once

#include <cstdint>
#include <mutex>

#include "driver_kit/cache_table.h"
#include "gx/context.h"
#include "gx/eventmgr.h"
#include "gx/ptr.h"
#include "gx/request.h"

class GXDriverRequestMgr {
 public:
  // Makes the manager with the context's event log and thread module; a
  // broken link of that chain leaves none (asynchronous work then fails).
  // Then `limits` sends the thread limits, and the manager is started.
  template <class SendLimits>
  void Make(IGXContext* context, SendLimits limits) {
    GXPtr<IGXRequestMgr> made = Create(context);
    if (!made) return;
    {
      std::lock_guard hold(m_mutex);
      m_manager = made;
    }
    limits();
    made->Startup();
  }
  // Empty before Make and after Drop.
  GXPtr<IGXRequestMgr> Get() const {
    std::lock_guard hold(m_mutex);
    return m_manager;
  }
  // Shuts the manager down and lets it go; operations queued before go on
  // running on its threads, which hold it.
  void Drop();
  // Command 100 of one thread limit (id 10 minimum, 20 maximum) with the flag
  // that tells the manager not to store it: the manager's answer, 0x80240011
  // without a manager.
  HRESULT SendThreadLimit(IGXContext* context, uint16_t id, uint32_t value) const;

 private:
  static GXPtr<IGXRequestMgr> Create(IGXContext* context);
  mutable std::mutex m_mutex;
  GXPtr<IGXRequestMgr> m_manager;
};

// The cleaner's timer: Start cancels the one of an earlier start or reload
// first. Cancelled, not only released: the event manager may hold the timer
// too, and it would fire on for good with its cleaner detached.
template <class Module>
class GXDriverCleaner {
 public:
  ~GXDriverCleaner() { Stop(); }

  // 0; 0x80240011 without an event manager; GXE_OUTOFMEMORY when the callback or
  // the timer cannot be made.
  HRESULT Start(Module* module, IGXEventMgr* events, uint32_t intervalSeconds) {
    if (!events) return GXE_CF_FAIL;
    std::lock_guard hold(m_mutex);
    DropLocked();
    m_callback = new (std::nothrow) GXConnCacheCB<Module>(module);
    if (!m_callback) return GXE_OUTOFMEMORY;
    if (events->CreateTimer(GX_TIMER_PERIODIC, intervalSeconds, m_callback, m_timer.put()) == GX_OK && m_timer)
      return GX_OK;
    m_callback->Release();
    m_callback = nullptr;
    m_timer.reset();
    return GXE_OUTOFMEMORY;
  }
  void Stop() {
    std::lock_guard hold(m_mutex);
    DropLocked();
  }

 private:
  void DropLocked() {
    if (m_timer) {
      GXPtr<IGXEventTimer> timer;
      if (m_timer->QueryInterface(IID_IGXEventTimer, reinterpret_cast<void**>(timer.put())) == GX_OK && timer)
        timer->Cancel();  // no pass runs after this
      m_timer.reset();
    }
    if (m_callback) {
      m_callback->Detach();
      m_callback->Release();
      m_callback = nullptr;
    }
  }
  std::mutex m_mutex;
  GXPtr<IGXEvent> m_timer;
  GXConnCacheCB<Module>* m_callback = nullptr;
};
