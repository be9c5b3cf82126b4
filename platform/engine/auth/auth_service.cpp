/*
 * Turns a checked user name and password into a credential, and later answers which rights its
 * principal has. Authenticate asks the password store or the directory, then wraps the name in a
 * principal stamped with the service's issuer number. CheckAccess recognises such a principal
 * through a private interface id, compares the stamp and reads the rights, either those frozen at
 * a directory login or the store's current ones. A question the service has no say in is left
 * undecided rather than refused.
 */
#include "auth_service.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "gx/iids.h"
#include "ldap_directory.h"
#include "password_hash.h"

namespace gx::auth {
namespace {

// {C70F2C01-ABEB-11D0-B4E5-00A024E006BE}: asks a principal whether it is
// one of this library's; never leaves the library.
constexpr GUID kIID_AuthPrincipal =
    GX_GUID(0xC70F2C01, 0xABEB, 0x11D0, 0xB4, 0xE5, 0x00, 0xA0, 0x24, 0xE0, 0x06, 0xBE);

// Gives each service in the process a different number, so a principal of an earlier service is
// not taken for one of the current service.
std::atomic<unsigned long long> g_nextIssuer{1};

// The user behind a credential. Its fields are const, so it can be read from several threads
// without a lock.
class GXAuthPrincipal final : public IGXPrincipal {
 public:
  // `rights` are kept for a principal of the directory (`fixed`), whose
  // rights were read at its login; others ask the password file each time.
  GXAuthPrincipal(std::string name, unsigned long long issuer, bool fixed = false, Rights rights = 0)
      : m_name(std::move(name)), m_issuer(issuer), m_fixed(fixed), m_rights(rights) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // The caller gets a raw pointer and must not release it; it is valid only as long as the
    // caller's own reference to the principal.
    if (out && iid == kIID_AuthPrincipal) {
      // The object itself, without a reference: only this library asks.
      *out = this;
      return GX_OK;
    }
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPrincipal, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetName(char* buffer, unsigned long size) override {
    if (!buffer) return GXE_POINTER;
    // The size must cover the closing zero: a five-letter name needs 6 bytes. Nothing is written
    // when it does not fit.
    if (size < m_name.size() + 1) return GXE_NOTAVAILABLE;
    memcpy(buffer, m_name.c_str(), m_name.size() + 1);
    return GX_OK;
  }

  const std::string& Name() const { return m_name; }
  unsigned long long Issuer() const { return m_issuer; }
  bool Fixed() const { return m_fixed; }
  Rights FixedRights() const { return m_rights; }

 private:
  ~GXAuthPrincipal() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  const std::string m_name;
  const unsigned long long m_issuer;
  const bool m_fixed;
  const Rights m_rights;
};

// Holds one reference to the principal, so the principal lives at least as long as the credential.
class GXAuthCred final : public IGXCred {
 public:
  explicit GXAuthCred(GXPtr<IGXPrincipal> principal) : m_principal(std::move(principal)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXCred, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetPrincipal(unsigned long, unsigned long, IGXPrincipal** out) override {
    // The copy made below adds a reference and detach() hands it to the caller, who must release
    // it.
    if (!out) return GXE_POINTER;
    *out = GXPtr<IGXPrincipal>(m_principal).detach();
    return GX_OK;
  }

 private:
  ~GXAuthCred() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  const GXPtr<IGXPrincipal> m_principal;
};

// The row of the rights table that (domain, acl, right) names, or null.
const RightRow* RowOf(const char* domain, const char* acl, const char* right) {
  if (!domain || !acl || !right) return nullptr;
  // All three names must match exactly, case included.
  for (const RightRow& row : kRights)
    if (strcmp(row.domain, domain) == 0 && strcmp(row.acl, acl) == 0 && strcmp(row.right, right) == 0) return &row;
  return nullptr;
}

}  // namespace

// m_log copies `log` before m_store moves from it; this relies on m_log being declared ahead of
// m_store.
GXAuthService::GXAuthService(std::string path, AuthLog log, AuthBackend backend)
    : m_issuer(g_nextIssuer.fetch_add(1)), m_backend(backend), m_log(log), m_store(std::move(path), std::move(log)) {}

GXAuthService* GXAuthService::New(std::string path, AuthLog log, AuthBackend backend) {
  return new (std::nothrow) GXAuthService(std::move(path), std::move(log), backend);
}

HRESULT GXAuthService::QueryInterface(const GUID& iid, void** out) {
  // Both bases derive from the common interfaces, so one path, through IGXAuthenticator, is chosen
  // for IUnknown to keep the object's identity the same for every query.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXAuthenticator*>(this)},
                       {&IID_IGXObject, static_cast<IGXAuthenticator*>(this)},
                       {&IID_IGXAuthenticator, static_cast<IGXAuthenticator*>(this)},
                       {&IID_IGXAuthorizor, static_cast<IGXAuthorizor*>(this)}});
}

HRESULT GXAuthService::Authenticate(unsigned long, unsigned long, unsigned long method, const char* user,
                                    const char* password, unsigned long length, IGXCred** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!user || !password || method != GXAUTH_METHOD_PASSWORD) return GXE_AUTH_REFUSED;
  // `length` counts the zero; the password ends at its first zero within it,
  // and one longer than the hash takes is refused without being read further.
  const size_t bound = length == 0 ? 0 : std::min<size_t>(length - 1, kMaxPasswordBytes + 1);
  // For "secret" passed with length 7 the bound is 6 and all six letters are taken; length 0 gives
  // an empty password.
  const std::string_view secret(password, strnlen(password, bound));
  // Reading one byte past the limit is enough for a name that is too long to remain recognisable
  // as such, however long the text is.
  const std::string_view name(user, strnlen(user, kMaxUserNameBytes + 1));
  Rights rights = 0;
  const bool directory = m_backend == AuthBackend::Ldap;
  if (directory) {
    LdapSettings settings;
    std::string reason;
    // Settings are read anew for each login, so a changed directory configuration applies without
    // a restart.
    if (!ReadLdapSettings(&settings, &reason) || !LdapCheck(settings, name, secret, &rights, &reason)) {
      // The reason goes to the log only; the caller sees the same code for a wrong password and
      // for an unreachable directory.
      m_log.Log(MSG_AUTH_LDAP_REFUSED, GX_SEV_WARNING, std::string(name), reason);
      return GXE_AUTH_REFUSED;
    }
  } else if (!m_store.Check(name, secret, &rights)) {
    return GXE_AUTH_REFUSED;
  }
  GXPtr<IGXPrincipal> principal =
      GXPtr<IGXPrincipal>::Adopt(new (std::nothrow) GXAuthPrincipal(std::string(name), m_issuer, directory, rights));
  if (!principal) return GXE_OUTOFMEMORY;
  GXAuthCred* cred = new (std::nothrow) GXAuthCred(principal);
  if (!cred) return GXE_OUTOFMEMORY;
  *out = cred;
  return GX_OK;
}

HRESULT GXAuthService::CheckAccess(const char* domain, const char* acl, const char* right, unsigned long,
                                   unsigned long, IGXPrincipal* principal, unsigned long, unsigned long* answer) {
  if (!answer) return GXE_POINTER;
  *answer = GXAUTH_NO_DECISION;
  const RightRow* row = RowOf(domain, acl, right);
  // An unknown right or a null principal is a successful call whose answer stays
  // GXAUTH_NO_DECISION.
  if (!row || !principal) return GX_OK;
  void* own = nullptr;
  if (principal->QueryInterface(kIID_AuthPrincipal, &own) != GX_OK || !own) return GX_OK;
  const auto* mine = static_cast<GXAuthPrincipal*>(own);
  // The cast above is valid for a principal of any service in this library; the issuer decides
  // whether it is this one's.
  if (mine->Issuer() != m_issuer) return GX_OK;
  // A change to the password file thus affects users already logged in, while a directory user
  // keeps the login's rights until the next login.
  const Rights rights = mine->Fixed() ? mine->FixedRights() : m_store.RightsOf(mine->Name());
  *answer = (rights & row->bit) ? GXAUTH_GRANTED : GXAUTH_REFUSED;
  return GX_OK;
}

HRESULT GXAuthService::HasACL(const char* domain, const char* acl, const char* right, unsigned long, unsigned long,
                              unsigned long, char* governs) {
  if (!governs) return GXE_POINTER;
  *governs = RowOf(domain, acl, right) ? 1 : 0;
  return GX_OK;
}

}  // namespace gx::auth
