/*
 * Start builds the protocol manager through CreateProtMgr and subscribes it to connection notices;
 * m_source and m_cookie carry that subscription to Stop, which ends it.
 */
#include "prot_module.h"

#include <new>

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/notify.h"
#include "prot_mgr.h"

HRESULT GXProtMgrModule::Start(IGXContext* context) {
  GXPtr<IGXObject> manager;
  if (HRESULT hr = CreateProtMgr(manager.put()); hr != GX_OK) return hr;
  if (HRESULT hr = Register(GX_PROTMGR_NAME, manager.get()); hr != GX_OK) return hr;
  // Must precede AddNotify: without a thread service ForkRun starts nothing yet returns GX_OK, so
  // a connection announced earlier would silently go unread.
  GXUseContext(manager.get(), context, "IID_IGXModuleThread", &IID_IGXModuleThreadClient);
  GXUseContext(manager.get(), context, GX_EVENTLOG_NAME, &IID_IGXEventLogClient);
  GXPtr<IGXNotifySource> source;
  if (GXContextGetObject(context, GX_CONNMGR_NAME, IID_IGXNotifySource, source.put_void()) != GX_OK)
    return GX_OK;  // no connection manager: protocols are added, no connection reaches them
  GXPtr<IGXNotify> notify = manager.as<IGXNotify>(IID_IGXNotify);
  unsigned long cookie = 0;
  // A refused subscription does not fail Start; m_source then stays null, so Stop skips DelNotify.
  if (notify && source->AddNotify(notify.get(), 0, 0, 0, &cookie) == GX_OK) {
    m_source = source;
    m_cookie = cookie;
  }
  return GX_OK;
}

void GXProtMgrModule::Stop() {
  // The local reference keeps the source alive through DelNotify, while a repeated Stop finds
  // m_source null.
  GXPtr<IGXNotifySource> source = m_source;
  m_source.reset();
  if (source) source->DelNotify(m_cookie);
  m_cookie = 0;
}

HRESULT GXProtMgrModule::CreateProtMgr(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXProtMgr* manager = new (std::nothrow) GXProtMgr(this);
  if (!manager) return GXE_CF_FAIL;
  *out = static_cast<IGXProtMgr*>(manager);
  return GX_OK;
}
