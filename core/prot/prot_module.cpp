/*
 * Brings the protocol manager up in a context when the module is first initialised. Init counts
 * its callers and lets the one that finds the count at zero run Start, which publishes the module
 * and loads its messages, then StartManager, which creates the manager, publishes it and
 * subscribes it to connection notices. Init returns GX_OK even when one of these steps gives up
 * early.
 */
#include "prot_module.h"

#include <new>

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "prot_mgr.h"

GXProtMgrModule::GXProtMgrModule()
    : m_admin("Module Prot Basic", "provides protocol manager services", static_cast<IGXModuleProtMgr*>(this),
              nullptr) {}

GXProtMgrModule::~GXProtMgrModule() = default;

HRESULT GXProtMgrModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXModule, this},
                       {&IID_IGXModuleProtMgr, this},
                       {&IID_IGXAdmin, m_admin.get()}},
                      GX_CFDLL_CODES);
}

unsigned long GXProtMgrModule::Release() {
  // The count is kept in a local because m_ref is gone once the object deletes itself.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

GXPtr<IGXContext> GXProtMgrModule::Context() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_context;
}

HRESULT GXProtMgrModule::Init(IGXObject* context) {
  bool first;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    first = m_initCount++ == 0;
  }
  // Called with the mutex released: Start locks it again to store the context, and std::mutex is
  // not recursive.
  if (first) Start(context);
  return GX_OK;
}

HRESULT GXProtMgrModule::Uninit(IGXObject*) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Without the test, an Uninit at 0 would wrap the unsigned count to 4294967295, and the next
  // Init would not count as the first.
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

void GXProtMgrModule::Start(IGXObject* argument) {
  auto context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
  if (!context) return;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_context = context;
  }
  context->SetObject(GX_MODULEPROTMGR_NAME, 0, 0, 0, static_cast<IGXModuleProtMgr*>(this), 0, 0, 0);
  GXLoadMsgDB(context.get(), "gxprot", 0, m_messages.put());
  GXUnloadMsgDB(context.get(), "gxprot", 0);
  StartManager(context.get());
}

void GXProtMgrModule::StartManager(IGXContext* context) {
  GXPtr<IGXObject> manager;
  if (CreateProtMgr(manager.put()) != GX_OK) return;
  context->SetObject(GX_PROTMGR_NAME, 0, 0, 0, manager.get(), 0, 0, 0);
  GXUseContext(manager.get(), context, "IID_IGXModuleThread", &IID_IGXModuleThreadClient);
  GXUseContext(manager.get(), context, "IID_IGXEventLog", &IID_IGXEventLogClient);
  GXPtr<IGXNotifySource> source;
  if (GXContextGetObject(context, GX_CONNMGR_NAME, IID_IGXNotifySource, source.put_void()) != GX_OK) return;
  GXPtr<IGXNotify> notify = manager.as<IGXNotify>(IID_IGXNotify);
  unsigned long cookie = 0;
  // Subscribing comes last, so the manager has been offered the thread service before notices
  // arrive; without that service ForkRun starts no thread.
  if (notify) source->AddNotify(notify.get(), 0, 0, 0, &cookie);
}

HRESULT GXProtMgrModule::CreateProtMgr(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXProtMgr* manager = new (std::nothrow) GXProtMgr(this);
  if (!manager) return GXE_CF_FAIL;
  *out = static_cast<IGXProtMgr*>(manager);
  return GX_OK;
}
