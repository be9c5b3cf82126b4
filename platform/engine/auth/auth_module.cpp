#include "auth_module.h"

#include "password_file.h"

namespace gx::auth {

GXPtr<GXAuthService> GXAuthModule::Service() const {
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  return m_service;
}

HRESULT GXAuthModule::Start(IGXContext*) {
  AuthLog log{EventLog(), GXPtr<IGXMsgDB>::Share(MsgDB())};
  GXPtr<GXAuthService> service = GXPtr<GXAuthService>::Adopt(GXAuthService::New(ConfiguredPasswordFilePath(), log));
  if (!service) return GXE_OUTOFMEMORY;
  service->Store().Refresh();
  HRESULT hr = Register(GX_AUTHENTICATOR_NAME, static_cast<IGXAuthenticator*>(service.get()));
  if (hr == GX_OK) hr = Register(GX_AUTHORIZOR_NAME, static_cast<IGXAuthorizor*>(service.get()));
  if (hr != GX_OK) return hr;
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  m_service = service;
  return GX_OK;
}

void GXAuthModule::Stop() {
  GXPtr<GXAuthService> old;
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  std::swap(old, m_service);
}

}  // namespace gx::auth
