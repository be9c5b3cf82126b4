/*
 * Picks the login backend from the configuration, builds one service for it and registers that
 * object as both authenticator and authorizor. The module keeps its own counted reference under
 * m_serviceMutex, which Service() copies out and Stop() gives up.
 */
#include "auth_module.h"

#include <strings.h>

#include "gx/gds.h"
#include "gx/ldap_backends.h"
#include "password_file.h"

namespace gx::auth {

GXPtr<GXAuthService> GXAuthModule::Service() const {
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  return m_service;
}

namespace {

// The AUTH key's "Backend": "ldap" or, by default, the password file.
AuthBackend ConfiguredBackend(const AuthLog& log) {
  GXPtr<IGXGDSKey> key;
  std::string name;
  // A missing key, a missing value and an empty one all mean the file, without a log entry; only
  // an unknown name is logged.
  if (GXGDSOpenKey(kAuthKey, key.put()) != GX_OK || GXGDSGetKeyValueText(key.get(), kAuthBackendValue, &name) != GX_OK ||
      name.empty() || strcasecmp(name.c_str(), "file") == 0)
    return AuthBackend::File;
  if (strcasecmp(name.c_str(), "ldap") == 0) return AuthBackend::Ldap;
  log.Log(MSG_AUTH_BAD_BACKEND, GX_SEV_ERROR, name);
  return AuthBackend::File;
}

}  // namespace

HRESULT GXAuthModule::Start(IGXContext*) {
  AuthLog log{EventLog(), GXPtr<IGXMsgDB>::Share(MsgDB())};
  const AuthBackend backend = ConfiguredBackend(log);
  log.Log(MSG_AUTH_BACKEND, GX_SEV_INFO, backend == AuthBackend::Ldap ? "an LDAP directory" : "the password file");
  GXPtr<GXAuthService> service =
      GXPtr<GXAuthService>::Adopt(GXAuthService::New(ConfiguredPasswordFilePath(), log, backend));
  if (!service) return GXE_OUTOFMEMORY;
  if (backend == AuthBackend::File) service->Store().Refresh();
  HRESULT hr = Register(GX_AUTHENTICATOR_NAME, static_cast<IGXAuthenticator*>(service.get()));
  if (hr == GX_OK) hr = Register(GX_AUTHORIZOR_NAME, static_cast<IGXAuthorizor*>(service.get()));
  if (hr != GX_OK) return hr;
  // The service becomes visible through Service() only after both registrations succeeded.
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  m_service = service;
  return GX_OK;
}

void GXAuthModule::Stop() {
  // Declared before the lock, so it is destroyed after the unlock and the reference is released
  // outside the mutex.
  GXPtr<GXAuthService> old;
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  std::swap(old, m_service);
}

}  // namespace gx::auth
