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
//   CONN\MaxRequestConnections  16        1-256            connections to one peer that requests share
//   CONN\ProofTimeoutSeconds    3         1-60             a listener's client proves the key within this
//   CONN\MaxProofsPerAddress    8         1-64             clients of one address proving at once
//   CONN\IdleSeconds            300       1-86400          a request connection unused this long is closed
//   CONN\BreakDetectSeconds     15        2-3600           with ConnBreakDetection(1), a peer silent on the
//                                                          network breaks the connection within this
//
// and, below this engine's own key, ENG\<n>\Address (text, numeric IPv4,
// default "127.0.0.1"): where the engine's listener listens ("0.0.0.0":
// every interface).
// and, for the whole installation, SOFTWARE\Brevanta\Application Server\CONN
// "KeyFile" (text): the key file, "gx.key" beside gx.conf by default
// (install_key.h). A refused key file is logged; the manager then makes and
// accepts no connection.
#pragma once

#include <memory>

#include "conn_environment.h"
#include "gx/admin_settings.h"
#include "gx/module_base.h"

namespace gx::conn {

inline constexpr GXModuleSurface kConnSurface{
    .msgDB = "gxconn",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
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
  GXAdminSettings m_settings{"CONN",
                             {
                                 // id  value name               value                            default   min   max
                                 {10, "MaxMessageBytes", &m_env->maxMessageBytes, 16777216, 1024, 1073741824},
                                 {20, "ConnectTimeoutSeconds", &m_env->connectTimeoutSeconds, 10, 1, 300},
                                 {30, "MaxRequestConnections", &m_env->maxRequestConnections, 16, 1, 256},
                                 {40, "ProofTimeoutSeconds", &m_env->proofTimeoutSeconds, 3, 1, 60},
                                 {50, "MaxProofsPerAddress", &m_env->maxProofsPerAddress, 8, 1, 64},
                                 {60, "IdleSeconds", &m_env->idleSeconds, 300, 1, 86400},
                                 {70, "BreakDetectSeconds", &m_env->breakDetectSeconds, 15, 2, 3600},
                             }};
};

}  // namespace gx::conn
