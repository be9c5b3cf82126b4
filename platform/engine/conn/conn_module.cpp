#include "conn_module.h"

#include <new>

#include "conn_mgr.h"
#include "gx/connmgr.h"
#include "gx/admin_commands.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "install_key.h"

namespace gx::conn {

GXConnModule::GXConnModule() : GXModuleBase(kConnSurface) {
  UseAdmin(new (std::nothrow) GXCommandAdmin<GXConnModule>("Module Conn Basic", "provides connections between engines",
                                                           Self(), this, {}, &m_settings));
}

HRESULT GXConnModule::Start(IGXContext* context) {
  m_env->SetContext(GXPtr<IGXContext>::Share(context));
  m_env->log = EventLog();
  m_env->messages = GXPtr<IGXMsgDB>::Share(MsgDB());
  m_settings.Load(context);
  LoadKey();
  auto manager = GXPtr<GXConnMgr>::Adopt(new (std::nothrow) GXConnMgr(m_env));
  if (!manager) return GXE_CF_FAIL;
  return Register(GX_CONNMGR_NAME, static_cast<IGXConnMgr*>(manager.get()));
}

void GXConnModule::Stop() {
  // The context holds the connection manager, whose environment held the
  // context. Connections made from now on find no event manager: a request
  // sent on one is refused (GXContextCreateEvent without a context).
  m_env->SetContext({});
}

void GXConnModule::LoadKey() {
  const std::string path = ConfiguredKeyFilePath();
  std::string problem;
  if (LoadInstallKey(path, &m_env->key, &problem) != GX_OK)
    m_env->Log(MSG_CONN_KEY_REFUSED, GX_SEV_ERROR, problem.c_str());
}

}  // namespace gx::conn
