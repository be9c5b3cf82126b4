// The engine timer's callback: calls the manager's Timer while the manager
// is attached. The timer holds the callback, not the manager, so a pending
// timer never keeps the manager alive; Shutdown detaches it.
#pragma once

#include <mutex>

#include "appevent_mgr.h"
#include "gx/basic.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/object.h"

namespace gx::ae2 {

class TimerCallback final : public IGXEventTimerCallback {
 public:
  explicit TimerCallback(GXAppEventMgr* manager) : m_manager(manager) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Execute() override {
    GXPtr<GXAppEventMgr> manager;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      manager = GXPtr<GXAppEventMgr>::Share(m_manager);
    }
    if (manager) manager->Timer();
    return GX_OK;
  }

  void Detach() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_manager = nullptr;
  }

 private:
  ~TimerCallback() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  GXAppEventMgr* m_manager;
};

}  // namespace gx::ae2
