// GXContextGetSession, GXGetPrincipal, GXContextAuthenticate and
// GXIsAuthorized: a caller's session, principal, credential and rights
// through the services registered in the context.
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/security.h"

HRESULT GXContextGetSession(IGXContext* context, unsigned long flags, const char* application,
                            const char* sessionId, unsigned long, IGXObject** session) {
  if (!session) return GXE_POINTER;
  *session = nullptr;
  if (!context || !application || !sessionId) return GXE_POINTER;
  GXPtr<IGXModuleSession> module;
  HRESULT hr = GXContextGetObject(context, GX_SESSION_MODULE_NAME, IID_IGXModuleSession,
                                  module.put_void());
  if (hr != GX_OK) return hr;
  GXPtr<IGXSessionGroup> group;
  hr = module->GetSessionGroup(application, group.put());
  if (hr != GX_OK) return hr;
  if (!group) return GXE_NOTAVAILABLE;
  GXPtr<IGXSession> found;
  hr = group->GetSession(sessionId, nullptr, flags, found.put());
  if (hr != GX_OK) return hr;
  if (!found) return GXE_NOTAVAILABLE;
  *session = found.detach();
  return GX_OK;
}

HRESULT GXGetPrincipal(IGXObject* session, IGXContext* context, unsigned long flags,
                       IGXPrincipal** principal) {
  if (!principal) return GXE_POINTER;
  *principal = nullptr;
  if (!session || !context) return GXE_POINTER;
  GXPtr<IGXModulePrincipal> module;
  HRESULT hr = GXContextGetObject(context, GX_PRINCIPAL_MODULE_NAME, IID_IGXModulePrincipal,
                                  module.put_void());
  if (hr != GX_OK) return hr;
  GXPtr<IGXPrincipal> found;
  hr = module->GetPrincipal(session, flags, found.put());
  if (hr != GX_OK) return hr;
  if (!found) return GXE_NOTAVAILABLE;
  *principal = found.detach();
  return GX_OK;
}

HRESULT GXContextAuthenticate(IGXContext* context, unsigned long r1, unsigned long r2, unsigned long method,
                              const char* user, const char* password, unsigned long length, IGXCred** cred) {
  if (!cred) return GXE_POINTER;
  *cred = nullptr;
  if (!context || !user || !password) return GXE_POINTER;
  GXPtr<IGXAuthenticator> authenticator;
  HRESULT hr = GXContextGetObject(context, GX_AUTHENTICATOR_NAME, IID_IGXAuthenticator,
                                  authenticator.put_void());
  if (hr != GX_OK) return hr;
  GXPtr<IGXCred> made;
  hr = authenticator->Authenticate(r1, r2, method, user, password, length, made.put());
  if (hr != GX_OK) return hr;
  if (!made) return GXE_NOTAVAILABLE;
  *cred = made.detach();
  return GX_OK;
}

HRESULT GXIsAuthorized(IGXContext* context, const char* domain, const char* acl, const char* right,
                       unsigned long r1, unsigned long r2, IGXPrincipal* principal, unsigned long r3,
                       unsigned long* result) {
  if (!result) return GXE_POINTER;
  *result = 0;
  if (!context || !domain || !acl || !right || !principal) return GXE_POINTER;
  GXPtr<IGXAuthorizor> authorizor;
  HRESULT hr = GXContextGetObject(context, GX_AUTHORIZOR_NAME, IID_IGXAuthorizor, authorizor.put_void());
  if (hr != GX_OK) return hr;
  unsigned long answer = 0;
  hr = authorizor->CheckAccess(domain, acl, right, r1, r2, principal, r3, &answer);
  if (hr != GX_OK) return hr;
  *result = answer;
  return GX_OK;
}
