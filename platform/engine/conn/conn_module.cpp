#include "conn_module.h"

#include <new>

#include "conn_mgr.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/protmgr.h"
#include "install_key.h"

namespace gx::conn {

GXConnModuleAdmin::GXConnModuleAdmin(IGXObject* owner, const GXAdminSettings* settings)
    : GXAdmin("Module Conn Basic", "provides connections between engines", owner, nullptr),
      m_settings(settings) {}

HRESULT GXConnModuleAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in,
                                      IGXValList* out, IGXContext* context) {
  if (!in || !out || !context || !Owner()) return GXE_NOTAVAILABLE;
  if (HRESULT hr = m_settings->Execute(command, flags, in, context); hr != GX_OK) return hr;
  return GXAdmin::ExecuteCmd(command, flags, in, out, context);
}

GXConnModule::GXConnModule() : m_admin(static_cast<IGXModule*>(this), &m_settings) {}

GXConnModule::~GXConnModule() = default;

HRESULT GXConnModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this},
                       {&IID_IGXAdmin, m_admin.get()}},
                      GX_CFDLL_CODES);
}

unsigned long GXConnModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXConnModule::Init(IGXObject* context) {
  bool first;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    first = m_initCount++ == 0;
  }
  if (first) Start(context);
  return GX_OK;
}

HRESULT GXConnModule::Uninit(IGXObject*) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

void GXConnModule::Start(IGXObject* argument) {
  auto context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
  if (!context) return;
  m_env->context = context;
  GXContextGetObject(context.get(), "IID_IGXEventLog", IID_IGXEventLog, m_env->log.put_void());
  GXLoadMsgDB(context.get(), "gxconn", 0, m_env->messages.put());
  GXUnloadMsgDB(context.get(), "gxconn", 0);
  m_settings.Load(context.get());
  LoadKey();
  auto manager = GXPtr<GXConnMgr>::Adopt(new (std::nothrow) GXConnMgr(m_env));
  if (!manager) return;
  context->SetObject(GX_CONNMGR_NAME, 0, 0, 0, static_cast<IGXConnMgr*>(manager.get()), 0, 0, 0);
}

void GXConnModule::LoadKey() {
  std::string path = DefaultKeyFilePath();
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(kKeyFileKey, key.put()) == GX_OK) {
    char text[4096] = {};
    if (GXGDSGetKeyValueString(key.get(), "KeyFile", text, sizeof text) == GX_OK && text[0]) path = text;
  }
  std::string problem;
  if (LoadInstallKey(path, &m_env->key, &problem) != GX_OK)
    m_env->Log(MSG_CONN_KEY_REFUSED, GX_SEV_ERROR, problem.c_str());
}

}  // namespace gx::conn
