// Query time-outs on the event manager's one-shot timers.
#include "jdbc/common/query_timeout.h"

#include <new>

#include "gx/object.h"
#include "gx/ptr.h"

GXQueryCallback::GXQueryCallback(IGXData2Module* module, IGXDBStatement* statement)
    : m_module(module), m_statement(statement) {
  if (m_module) m_module->AddRef();
  if (m_statement) m_statement->AddRef();
}

GXQueryCallback::~GXQueryCallback() {
  if (m_statement) m_statement->Release();
  if (m_module) m_module->Release();
}

HRESULT GXQueryCallback::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}});
}

HRESULT GXQueryCallback::Execute() {
  if (!m_statement) return GXE_POINTER;
  // The timer holds this callback until Execute returns; it lets it go after.
  m_statement->Cancel();
  return GX_OK;
}

HRESULT RegisterQueryTimeOut(IGXData2Module* module, IGXDBStatement* statement, unsigned long seconds,
                             IGXEventMgr* eventManager, IGXEventTimer** timer) {
  if (!timer) return GXE_POINTER;
  *timer = nullptr;
  if (!statement) return GXE_POINTER;
  if (seconds == 0 || !eventManager) return GX_OK;
  GXPtr<GXQueryCallback> callback = GXPtr<GXQueryCallback>::Adopt(new (std::nothrow) GXQueryCallback(module, statement));
  if (!callback) return GXE_NOTAVAILABLE;
  // The timer keeps its own reference to the callback until it has fired or
  // has been cancelled; ours goes when this function returns.
  GXPtr<IGXEvent> event;
  if (eventManager->CreateTimer(GX_TIMER_ONCE, seconds, callback.get(), event.put()) != GX_OK || !event)
    return GXE_NOTAVAILABLE;
  // Without a handle that can be cancelled the timer cannot be disarmed at
  // the end of the execution: releasing the event stops it instead.
  GXPtr<IGXEventTimer> handle = event.as<IGXEventTimer>(IID_IGXEventTimer);
  if (!handle) return GXE_NOTAVAILABLE;
  *timer = handle.detach();
  return GX_OK;
}
