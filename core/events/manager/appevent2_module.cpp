/*
 * Builds the application event manager from the module's services, publishes it by name and shuts
 * it down again. Start creates and registers the manager, keeps it in m_manager, initialises it,
 * and only then adds its protocol face, so a forwarded call finds the stored events already
 * loaded. m_mutex guards m_manager and m_clock; a clock set after the manager is made has no
 * effect on it.
 */
#include "appevent2_module.h"

#include <new>

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/iids.h"

using gx::ae2::GXAppEventMgr;
using gx::ae2::MgrServices;

GXAppEvent2Module::~GXAppEvent2Module() {
  m_emc.Detach();
  if (m_manager) m_manager->Shutdown();
}

IUnknown* GXAppEvent2Module::Face(const GUID& iid) {
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  return nullptr;
}

void GXAppEvent2Module::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_clock = std::move(clock);
}

GXPtr<GXAppEventMgr> GXAppEvent2Module::Manager() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_manager;
}

HRESULT GXAppEvent2Module::CreateAppEventMgr(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  MgrServices s;
  s.context = Context();
  s.log = EventLog();
  s.msgDB = GXPtr<IGXMsgDB>::Share(MsgDB());
  s.events = m_events.Get();
  // The result is not checked: a manager is made even when no thread module was found.
  if (s.context) GXContextGetObject(s.context.get(), "IID_IGXModuleThread", IID_IGXModuleThread, s.threads.put_void());
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    s.clock = m_clock;
  }
  GXAppEventMgr* manager = new (std::nothrow) GXAppEventMgr(std::move(s));
  if (!manager) return 0x8024000F;
  *out = static_cast<IGXAppEventMgr*>(manager);
  return GX_OK;
}

HRESULT GXAppEvent2Module::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  GXPtr<IGXObject> object;
  if (HRESULT r = CreateAppEventMgr(object.put())) return r;
  // The casts retrace those in CreateAppEventMgr, which is what makes the downcast valid.
  auto manager = GXPtr<GXAppEventMgr>::Share(static_cast<GXAppEventMgr*>(static_cast<IGXAppEventMgr*>(object.get())));
  if (HRESULT r = Register(GX_APPEVENTMGR_NAME, object.get())) return r;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_manager = manager;
  }
  manager->Init();  // its result is not the module's: a manager without events still answers
  // The main engine serves the other engines' calls (kind 11).
  manager->Registration().Add(static_cast<IGXAppEventMgr*>(manager.get()), context, manager->Protocol(),
                              GXPROT_KIND_APPEVENT2);
  return GX_OK;
}

void GXAppEvent2Module::Stop() {
  GXPtr<GXAppEventMgr> manager;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Taken out under the lock but shut down after it, so Manager() never waits for a shutdown and
    // a second Stop finds nothing to do.
    std::swap(manager, m_manager);
  }
  if (manager) manager->Shutdown();
}
