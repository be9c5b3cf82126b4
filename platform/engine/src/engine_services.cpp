/*
 * Makes the engine's services one after another and puts each into the context under its interface
 * name; a failure is logged and the next service is still tried. The configuration module goes in
 * through its own Init instead, and m_gds holds it so that Unregister can match that with Uninit.
 */
#include "engine_services.h"

#include "engine_messages.h"
#include "gx/eventmgr.h"
#include "gx/msgdb.h"
#include "gx/thread.h"

namespace gx::engine {
namespace {

// Registers an object made by one of the base library's creators, or logs
// why there is none.
template <class T>
void RegisterMade(IGXContext* context, const char* name, HRESULT made, GXPtr<T>& object) {
  // A creator that reports GX_OK but leaves the pointer null counts as a failure, so SetObject is
  // not handed null.
  if (made == GX_OK && !object) made = GXE_OUTOFMEMORY;
  if (made != GX_OK) {
    EngineLog(MSG_SERVICE_FAILED, GX_SEV_ERROR, name, made);
    return;
  }
  HRESULT hr = context->SetObject(name, 0, 0, 0, object.get(), 0, 0, 0);
  if (hr != GX_OK) EngineLog(MSG_SERVICE_FAILED, GX_SEV_ERROR, name, hr);
}

}  // namespace

void EngineServices::Register(IGXContext* context, IGXEventLog* log, IGXObject* binder) {
  auto logRef = GXPtr<IGXEventLog>::Share(log);
  RegisterMade(context, "IID_IGXEventLog", GX_OK, logRef);

  GXPtr<IGXModuleThread> threads;
  RegisterMade(context, "IID_IGXModuleThread", GXCreateModuleThread(threads.put()), threads);

  GXPtr<IGXEventMgr> events;
  RegisterMade(context, "IID_IGXEventMgr", GXCreateEventMgr(events.put()), events);

  // The directory's module object registers itself in its Init.
  m_gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
  if (m_gds)
    m_gds->Init(context);
  else
    EngineLog(MSG_SERVICE_FAILED, GX_SEV_ERROR, "IID_IGXModuleGDS", GXE_OUTOFMEMORY);

  GXPtr<IGXModuleNLS> nls;
  RegisterMade(context, "IID_IGXModuleNLS", GXCreateModuleNLS(nls.put()), nls);

  // Keep this step last: without a binder the function ends here.
  if (!binder) return;
  auto binderRef = GXPtr<IGXObject>::Share(binder);
  RegisterMade(context, "IID_IGXBinder", GX_OK, binderRef);
}

void EngineServices::Unregister(IGXContext* context) {
  // Null when the module could not be made; the reset below makes a repeated call harmless.
  if (m_gds) m_gds->Uninit(context);
  m_gds.reset();
}

}  // namespace gx::engine
