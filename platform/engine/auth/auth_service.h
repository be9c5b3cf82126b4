// The authenticator and the authorizor of the credentials module: one object
// over the password store or an LDAP directory, registered under both names.
// A login gives a credential whose principal is the user; the authorizor
// grants the rights the file gives that user now (a directory's user: the
// rights its groups gave at its login), and only to principals of its own
// making.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/security.h"
#include "password_store.h"

namespace gx::auth {

// Where logins are checked: the AUTH key's "Backend", "file" (the default)
// or "ldap".
enum class AuthBackend { File, Ldap };

class GXAuthService final : public IGXAuthenticator, public IGXAuthorizor {
 public:
  // With one reference; null when memory runs out.
  static GXAuthService* New(std::string path, AuthLog log, AuthBackend backend = AuthBackend::File);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Authenticate(unsigned long r1, unsigned long r2, unsigned long method, const char* user,
                       const char* password, unsigned long length, IGXCred** out) override;
  HRESULT CheckAccess(const char* domain, const char* acl, const char* right, unsigned long r1, unsigned long r2,
                      IGXPrincipal* principal, unsigned long r3, unsigned long* answer) override;
  HRESULT HasACL(const char* domain, const char* acl, const char* right, unsigned long r1, unsigned long r2,
                 unsigned long r3, char* governs) override;

  PasswordStore& Store() { return m_store; }

 private:
  GXAuthService(std::string path, AuthLog log, AuthBackend backend);
  ~GXAuthService() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  const unsigned long long m_issuer;  // marks the principals this service made
  const AuthBackend m_backend;
  const AuthLog m_log;
  PasswordStore m_store;
};

}  // namespace gx::auth
