// libgxauth: the credentials module. It serves logins against the password
// file and the rights the file grants, registered as "IID_IGXAuthenticator"
// and "IID_IGXAuthorizor" (gx/security.h).
#pragma once

#include "auth_service.h"
#include "gx/module_base.h"

namespace gx::auth {

inline constexpr GXModuleSurface kAuthSurface{
    .msgDB = "gxauth",
    .adminName = "Module Authenticator Basic",
    .adminDescription = "provides logins and access rights from a password file",
    .eventLog = true,
};

class GXAuthModule final : public GXModuleBase<IGXModule> {
 public:
  GXAuthModule() : GXModuleBase(kAuthSurface) {}

  // The service, counted, or empty before the start.
  GXPtr<GXAuthService> Service() const;

 private:
  ~GXAuthModule() override = default;
  // Makes the service over the configured password file, reads the file
  // once and registers the service under both names.
  HRESULT Start(IGXContext* context) override;
  void Stop() override;

  mutable std::mutex m_serviceMutex;
  GXPtr<GXAuthService> m_service;
};

}  // namespace gx::auth
