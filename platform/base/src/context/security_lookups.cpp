// GXGetPrincipal, GXContextAuthenticate and GXIsAuthorized, and the forms
// that application code calls (a method by name, a password as bytes; a
// right checked for a credential or a principal): a caller's principal,
// credential and rights through the services registered in the context.
// Sessions are in context_sessions.cpp.
#include <strings.h>

#include <string.h>
#include <vector>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/security.h"

// Fetches the principal module from the context and asks it about the session. The principal is
// detached from the local pointer on success, so the caller receives the reference and has to
// release it.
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
  // GX_OK without a principal is made an error, so a caller that gets GX_OK can rely on a non-null
  // pointer.
  if (!found) return GXE_NOTAVAILABLE;
  *principal = found.detach();
  return GX_OK;
}

HRESULT GXContextAuthenticate(IGXContext* context, unsigned long r1, unsigned long r2, unsigned long method,
                              const char* user, const char* password, unsigned long length, IGXCred** cred) {
  if (!cred) return GXE_POINTER;
  *cred = nullptr;
  // Only the pointers are tested. `length` goes to the authenticator as it came, so what it counts
  // is settled by the caller; the overload for bytes below includes the terminating zero.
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
  // `*result` is already 0 here, so a missing argument, a missing service or a failed check all
  // leave no rights in it.
  if (!context || !domain || !acl || !right || !principal) return GXE_POINTER;
  GXPtr<IGXAuthorizor> authorizor;
  HRESULT hr = GXContextGetObject(context, GX_AUTHORIZOR_NAME, IID_IGXAuthorizor, authorizor.put_void());
  if (hr != GX_OK) return hr;
  // The answer is collected in a local and copied only after GX_OK, which keeps a partly written
  // answer of a failing check out of `*result`.
  unsigned long answer = 0;
  hr = authorizor->CheckAccess(domain, acl, right, r1, r2, principal, r3, &answer);
  if (hr != GX_OK) return hr;
  *result = answer;
  return GX_OK;
}

// Turns a method name and counted bytes into the call above. A null or empty method means the
// password method; context and user are tested by that call.
HRESULT GXContextAuthenticate(IGXContext* context, const char* user, unsigned long r1, unsigned long r2,
                              const char* method, const unsigned char* password, unsigned long length,
                              IGXCred** cred) {
  if (!cred) return GXE_POINTER;
  *cred = nullptr;
  // A null password is accepted with length 0 and becomes an empty string.
  if (!password && length > 0) return GXE_POINTER;
  // The one method there is: a user name and its password.
  if (method && *method && strcasecmp(method, "password") != 0) return GXE_WRONGTYPE;
  // The bytes with one terminating zero (a given one is not doubled), in a
  // copy wiped before it is freed.
  if (length > 0 && password[length - 1] == 0) --length;
  // One byte more than the password, filled with zeros, gives the terminator. "abc" with length 3
  // and "abc" plus its zero with length 4 both become a copy of 4 bytes, passed on with length 4.
  std::vector<char> copy(length + 1, '\0');
  if (length > 0) std::memcpy(copy.data(), password, length);
  const HRESULT hr = GXContextAuthenticate(context, r1, r2, GXAUTH_METHOD_PASSWORD, user, copy.data(),
                                           static_cast<unsigned long>(copy.size()), cred);
  // A plain memset just before the memory is freed may be optimised away; explicit_bzero is not.
  // The result is kept in `hr` so that the wipe comes before the return.
  explicit_bzero(copy.data(), copy.size());
  return hr;
}

// Finds the principal to check, from `principal` itself or else from the credential, and leaves
// the decision to GXIsAuthorized.
HRESULT GXContextIsAuthorized(IGXContext* context, const char* domain, const char* acl, const char* right,
                              unsigned long r1, unsigned long r2, IGXCred* cred, IGXObject* principal,
                              unsigned long* result) {
  if (!result) return GXE_POINTER;
  *result = 0;
  GXPtr<IGXAuthorizor> authorizor;
  // This lookup settles the order of errors: without an authorizor its result is returned before
  // the principal or credential is looked at. GXIsAuthorized does a lookup of its own for the
  // check.
  if (HRESULT hr = GXContextGetObject(context, GX_AUTHORIZOR_NAME, IID_IGXAuthorizor, authorizor.put_void());
      hr != GX_OK)
    return hr;
  GXPtr<IGXPrincipal> who;
  // A given principal wins and the credential is then ignored, even when the principal turns out
  // to be of the wrong type.
  if (principal) {
    if (principal->QueryInterface(IID_IGXPrincipal, who.put_void()) != GX_OK || !who) return GXE_WRONGTYPE;
  } else if (cred) {
    if (HRESULT hr = cred->GetPrincipal(0, 0, who.put()); hr != GX_OK) return hr;
  }
  // Reached with null when neither was given, or when the credential answered GX_OK without a
  // principal.
  if (!who) return GXE_POINTER;
  return GXIsAuthorized(context, domain, acl, right, r1, r2, who.get(), 0, result);
}
