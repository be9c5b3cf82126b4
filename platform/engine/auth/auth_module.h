// libgxauth: the credentials module. It serves logins against the password
// file and the rights the file grants, registered as "IID_IGXAuthenticator"
// and "IID_IGXAuthorizor" (gx/security.h).
#pragma once

#include "auth_service.h"
#include "gx/ldap_backends.h"
#include "gx/module_base.h"
#include "password_file.h"

namespace gx::auth {

// The AUTH key's values. Backend and PasswordFile are read when the module
// starts; the LDAP ones at each LDAP login.
inline constexpr GXSettingRow kAuthSettings[] = {
    {.path = kAuthKey,
     .name = kAuthBackendValue,
     .type = GXSettingType::Text,
     .description = "where logins are checked: \"file\" (the password file) or \"ldap\" (another value: the file, "
                    "logged)",
     .defaultText = "file"},
    {.path = kAuthKey,
     .name = kPasswordFileValue,
     .type = GXSettingType::Text,
     .description = "the password file (empty: tas.passwd beside the configuration file)",
     .defaultText = ""},
    {.path = kAuthKey,
     .name = kAuthLdapTimeoutValue,
     .defaultValue = kLdapDefaultTimeoutSeconds,
     .min = 1,
     .max = kLdapMaxTimeoutSeconds,
     .effect = GXSettingEffect::EachUse,
     .description = "seconds the connect and each directory operation may take"},
    {.path = kAuthKey,
     .name = kAuthLdapTlsValue,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "how the directory is reached: starttls, ldaps or none (empty: StartTLS, loopback in clear; "
                    "another value refuses the login)",
     .defaultText = ""},
    {.path = kAuthKey,
     .name = kAuthLdapCaFileValue,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "file of the certificate authorities the directory's certificate is checked against (empty: "
                    "the system's)",
     .defaultText = ""},
    {.path = kAuthKey,
     .name = kAuthLdapAllowPlainValue,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .effect = GXSettingEffect::EachUse,
     .description = "1: LdapTls none may reach a host other than loopback"},
};

inline constexpr GXModuleSurface kAuthSurface{
    .msgDB = "gxauth",
    .adminName = "Module Authenticator Basic",
    .adminDescription = "provides logins and access rights from a password file",
    .eventLog = true,
    .settings = kAuthSettings,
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
