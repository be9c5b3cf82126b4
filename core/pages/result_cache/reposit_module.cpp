// GXRepositModule: its start and the making of caches.
#include "reposit_module.h"

#include <new>

#include "cluster_flush.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx_reposit.h"
#include "reposit_log.h"

void GXRepositModule::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_clockMutex);
  m_clock = std::move(clock);
}

// A cache that cannot be made leaves the module without one; the module
// itself stays registered, as it always has.
HRESULT GXRepositModule::Start(IGXContext* context) {
  GXPtr<IGXObject> object;
  if (CreateReposit(object.put()) != GX_OK) return GX_OK;
  Register(GX_REPOSIT_NAME, object.get());
  GXUseContext(object.get(), context, GX_EVENTLOG_NAME, &IID_IGXEventLogClient);
  GXUseContext(object.get(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  auto* cache = static_cast<GXReposit*>(static_cast<IGXReposit*>(object.get()));
  cache->Initialize();
  GXPtr<IGXEventLog> log;
  GXContextGetObject(context, GX_EVENTLOG_NAME, IID_IGXEventLog, log.put_void());
  // The cache holds the module, so the module outlives the sender that asks it for the context.
  cache->SetFlushSender(
      GXMakeClusterFlush([this] { return Context(); }, RepositLog(log, GXPtr<IGXMsgDB>::Share(MsgDB()))));
  return GX_OK;
}

HRESULT GXRepositModule::CreateReposit(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::shared_ptr<GXClock> clock;
  {
    std::lock_guard<std::mutex> hold(m_clockMutex);
    clock = m_clock;
  }
  GXReposit* cache = nullptr;
  try {
    cache = new GXReposit(this, std::move(clock));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  *out = static_cast<IGXReposit*>(cache);
  return GX_OK;
}
