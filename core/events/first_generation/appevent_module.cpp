#include "appevent_module.h"

#include <new>

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/iids.h"

using gx::ae1::GXAppEvent;
using gx::ae1::ServiceParts;

GXAppEventModule::~GXAppEventModule() {
  m_emc.Detach();
  if (m_service) m_service->Shutdown();
}

IUnknown* GXAppEventModule::Face(const GUID& iid) {
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  return nullptr;
}

void GXAppEventModule::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_clock = std::move(clock);
}

GXPtr<GXAppEvent> GXAppEventModule::Service() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_service;
}

HRESULT GXAppEventModule::CreateAppEvent(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  ServiceParts s;
  s.context = Context();
  s.log = EventLog();
  s.msgDB = GXPtr<IGXMsgDB>::Share(MsgDB());
  s.events = m_events.Get();
  if (s.context) GXContextGetObject(s.context.get(), "IID_IGXModuleThread", IID_IGXModuleThread, s.threads.put_void());
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    s.clock = m_clock;
  }
  GXAppEvent* service = new (std::nothrow) GXAppEvent(std::move(s));
  if (!service) return 0x8024000F;
  *out = static_cast<IGXAppEvent*>(service);
  return GX_OK;
}

HRESULT GXAppEventModule::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  GXPtr<IGXObject> object;
  if (HRESULT r = CreateAppEvent(object.put())) return r;
  auto service = GXPtr<GXAppEvent>::Share(static_cast<GXAppEvent*>(static_cast<IGXAppEvent*>(object.get())));
  if (HRESULT r = Register(GX_APPEVENT_NAME, object.get())) return r;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_service = service;
  }
  service->Init();  // its result is not the module's: a service without events still answers
  // The main engine serves the other engines' calls (kind 9).
  service->Registration().Add(static_cast<IGXAppEvent*>(service.get()), context, service->Protocol(),
                              GXPROT_KIND_APPEVENT);
  return GX_OK;
}

void GXAppEventModule::Stop() {
  GXPtr<GXAppEvent> service;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::swap(service, m_service);
  }
  if (service) service->Shutdown();
}
