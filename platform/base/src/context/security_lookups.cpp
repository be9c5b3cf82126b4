// GXContextGetSession and GXGetPrincipal: a caller's session and principal
// through the session and principal modules registered in the context.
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
