// GXConnModule (libgxconn): the engine's connection manager as a module.
// Its first Init reads the settings and the installation key and registers,
// in the context:
//
//   "IID_IGXConnMgr"   the connection manager (gx/connmgr.h)
//
// Settings: the rows below, below the instance key (an engine's own key
// wins); below this engine's own key, ENG\<n>\Address (text, numeric IPv4,
// default "127.0.0.1"): where the engine's listener listens ("0.0.0.0":
// every interface); and for the whole installation the key file
// (kKeyFileRow, install_key.h). A refused key file is logged; the manager
// then makes and accepts no connection.
#pragma once

#include <memory>

#include "conn_environment.h"
#include "gx/admin_settings.h"
#include "gx/module_base.h"

namespace gx::conn {

inline constexpr GXSettingRow kConnSettings[] = {
    {.path = "CONN", .name = "MaxMessageBytes", .defaultValue = 16777216, .min = 1024, .max = 1073741824,
     .effect = GXSettingEffect::Set, .description = "largest message an engine connection takes", .adminId = 10},
    {.path = "CONN", .name = "ConnectTimeoutSeconds", .defaultValue = 10, .min = 1, .max = 300,
     .effect = GXSettingEffect::Set, .description = "seconds a connect to another engine may take", .adminId = 20},
    {.path = "CONN", .name = "MaxRequestConnections", .defaultValue = 16, .min = 1, .max = 256,
     .effect = GXSettingEffect::Set, .description = "request connections kept to one peer engine", .adminId = 30},
    {.path = "CONN", .name = "ProofTimeoutSeconds", .defaultValue = 3, .min = 1, .max = 60,
     .effect = GXSettingEffect::Set, .description = "seconds a listener's client has to prove itself", .adminId = 40},
    {.path = "CONN", .name = "MaxProofsPerAddress", .defaultValue = 8, .min = 1, .max = 64,
     .effect = GXSettingEffect::Set, .description = "clients of one address proving themselves at once", .adminId = 50},
    {.path = "CONN", .name = "IdleSeconds", .defaultValue = 300, .min = 1, .max = 86400,
     .effect = GXSettingEffect::Set, .description = "seconds an unused request connection is kept open", .adminId = 60},
    {.path = "CONN", .name = "BreakDetectSeconds", .defaultValue = 15, .min = 2, .max = 3600,
     .effect = GXSettingEffect::Set, .description = "seconds in which a silent peer is taken as gone (break detection on)",
     .adminId = 70},
};

inline constexpr GXModuleSurface kConnSurface{
    .msgDB = "gxconn",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kConnSettings,
};

class GXConnModule final : public GXModuleBase<IGXModule> {
 public:
  GXConnModule();

 private:
  ~GXConnModule() override = default;
  HRESULT Start(IGXContext* context) override;
  // The last Uninit lets the context go, the environment's too.
  void Stop() override;
  void LoadKey();

  std::shared_ptr<ConnEnvironment> m_env = std::make_shared<ConnEnvironment>();
  GXAdminSettings m_settings{kConnSettings,
                             {&m_env->maxMessageBytes, &m_env->connectTimeoutSeconds, &m_env->maxRequestConnections,
                              &m_env->proofTimeoutSeconds, &m_env->maxProofsPerAddress, &m_env->idleSeconds,
                              &m_env->breakDetectSeconds}};
};

}  // namespace gx::conn
