// GXConnModule (libgxconn): the engine's connection manager as a module.
// Its first Init reads the settings and the installation key and registers,
// in the context:
//
//   "IID_IGXConnMgr"   the connection manager (gx/connmgr.h)
//
// Settings, below the instance key (an engine's own key wins):
//
//   CONN\MaxMessageBytes        16777216  1024-1073741824  largest message either way
//   CONN\ConnectTimeoutSeconds  10        1-300            connecting and the key proof
//
// and, for the whole installation, SOFTWARE\Brevanta\Application Server\CONN
// "KeyFile" (text): the key file, "gx.key" beside gx.conf by default
// (install_key.h). A refused key file is logged; the manager then makes and
// accepts no connection.
#pragma once

#include <memory>
#include <mutex>

#include "conn_environment.h"
#include "gx/admin.h"
#include "gx/admin_settings.h"
#include "gx/basic.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

namespace gx::conn {

class GXConnMgr;

inline constexpr char kKeyFileKey[] = "SOFTWARE\\Brevanta\\Application Server\\CONN";

class GXConnModuleAdmin final : public GXAdmin {
 public:
  GXConnModuleAdmin(IGXObject* owner, const GXAdminSettings* settings);
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  const GXAdminSettings* m_settings;
};

class GXConnModule final : public IGXModule {
 public:
  GXConnModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;

 private:
  ~GXConnModule();
  void Start(IGXObject* argument);
  void LoadKey();

  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;  // the Init count
  uint32_t m_initCount = 0;
  std::shared_ptr<ConnEnvironment> m_env = std::make_shared<ConnEnvironment>();
  GXAdminSettings m_settings{"CONN",
                             {
                                 // id  value name               value                            default   min   max
                                 {10, "MaxMessageBytes", &m_env->maxMessageBytes, 16777216, 1024, 1073741824},
                                 {20, "ConnectTimeoutSeconds", &m_env->connectTimeoutSeconds, 10, 1, 300},
                             }};
  GXOwnedAdmin<GXConnModuleAdmin> m_admin;
};

}  // namespace gx::conn
