/*
 * Checks a user's password against an LDAP directory and derives the user's rights from two
 * groups. ReadLdapSettings gathers the configuration, and LdapCheck then runs one session: TLS if
 * wanted, a bind as the configured user, a search for the user's entry, a search for its groups,
 * and last a bind as that entry. Requests are sent asynchronously and collected by Await, which
 * applies the time-out. A step that fails leaves its text in `reason` and ends the login without
 * rights.
 */
#include "ldap_directory.h"

#include <ldap.h>
#include <string.h>
#include <strings.h>

#include <memory>
#include <vector>

#include "gx/gds.h"
#include "gx/ldap_backends.h"
#include "gx/ptr.h"
#include "password_file.h"
#include "password_hash.h"
#include "stored_secret.h"

namespace gx::auth {
namespace {

// These names are used twice in LdapCheck, in the group filter and in the comparison of the
// entries found, so both follow a change here.
constexpr char kAdminGroup[] = "BAS Administration";
constexpr char kDeployGroup[] = "BAS Deployment";
// Groups a user may be in that are read for its rights, at most.
constexpr int kMaxGroups = 64;

// A value that is absent or cannot be read comes back as an empty string, so callers need one test
// for both.
std::string Text(IGXGDSKey* key, const char* name) {
  std::string value;
  if (GXGDSGetKeyValueText(key, name, &value) != GX_OK) value.clear();
  return value;
}

// The name of the first sub-key, or empty.
std::string FirstSubKey(IGXGDSKey* key) {
  char name[256] = {};
  unsigned long size = sizeof name;
  return key->EnumSubKeys(0, name, &size) == GX_OK ? std::string(name) : std::string();
}

// A host name or address that goes into the URL as it stands.
bool PlainHost(const std::string& host) {
  // Letters, digits, '.' and '-' only: a ':' or '/' in the host would otherwise change the port or
  // path of the URL that LdapCheck puts together.
  if (host.empty() || host.size() > 253) return false;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  return true;
}

// Owns the connection, so every early return in LdapCheck also unbinds it. It must be declared
// before the Message objects, which are then freed first.
struct Session {
  ~Session() {
    if (ld) ldap_unbind_ext_s(ld, nullptr, nullptr);
  }
  LDAP* ld = nullptr;
  timeval timeout{};
};

// Owns one answer of the directory; entries and values read from it are valid only while it lives.
struct Message {
  ~Message() {
    if (m) ldap_msgfree(m);
  }
  LDAPMessage* m = nullptr;
};

// Waits for the answer of operation `id` within the time-out; the
// operation's own result code, or -1 (reason set) when none came.
int Await(Session& s, int id, Message* answer, const char* what, std::string* reason) {
  // Each wait starts with the full time-out, so the limit holds per operation and not per login.
  // At 5 seconds, the two binds and two searches may together wait up to 20.
  timeval left = s.timeout;
  const int kind = ldap_result(s.ld, id, LDAP_MSG_ALL, &left, &answer->m);
  if (kind == 0) {
    // Tells the library to drop the operation, so a late answer is not kept for a caller that has
    // gone.
    ldap_abandon_ext(s.ld, id, nullptr, nullptr);
    *reason = std::string(what) + ": the directory did not answer in time";
    return -1;
  }
  if (kind < 0) {
    // No message exists here, so the error is taken from the session itself.
    int code = LDAP_OTHER;
    ldap_get_option(s.ld, LDAP_OPT_RESULT_CODE, &code);
    *reason = std::string(what) + ": " + ldap_err2string(code);
    return -1;
  }
  int code = LDAP_OTHER;
  // The last argument, 0, keeps the message alive; its Message owner frees it.
  if (ldap_parse_result(s.ld, answer->m, &code, nullptr, nullptr, nullptr, nullptr, 0) != LDAP_SUCCESS) {
    *reason = std::string(what) + ": an answer that cannot be read";
    return -1;
  }
  // This can be a refusal by the directory, such as invalid credentials; callers must still
  // compare it with LDAP_SUCCESS.
  return code;
}

// Does a simple bind, which replaces the session's identity: operations after it run as `dn`.
bool Bind(Session& s, const std::string& dn, std::string_view password, const char* what, std::string* reason) {
  // berval wants a writable pointer, hence the copy, which is wiped as soon as the request is sent
  // and before its outcome is looked at.
  std::vector<char> secret(password.begin(), password.end());
  berval credential{static_cast<ber_len_t>(secret.size()), secret.data()};
  int id = 0;
  int code = ldap_sasl_bind(s.ld, dn.c_str(), LDAP_SASL_SIMPLE, &credential, nullptr, nullptr, &id);
  explicit_bzero(secret.data(), secret.size());
  if (code != LDAP_SUCCESS) {
    *reason = std::string(what) + ": " + ldap_err2string(code);
    return false;
  }
  Message answer;
  code = Await(s, id, &answer, what, reason);
  // Await has already set the reason, so it is not overwritten here.
  if (code < 0) return false;
  if (code != LDAP_SUCCESS) {
    *reason = std::string(what) + ": " + ldap_err2string(code);
    return false;
  }
  return true;
}

// Searches the whole subtree below `base`. `limit` is a size limit, and a directory that reports
// it exceeded makes the search fail even though some entries arrived.
bool Search(Session& s, const std::string& base, const std::string& filter, const char* attribute, int limit,
            Message* answer, const char* what, std::string* reason) {
  char* attributes[] = {const_cast<char*>(attribute), nullptr};
  int id = 0;
  timeval left = s.timeout;
  int code = ldap_search_ext(s.ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), attributes, 0, nullptr, nullptr,
                             &left, limit, &id);
  if (code == LDAP_SUCCESS) code = Await(s, id, answer, what, reason);
  else *reason = std::string(what) + ": " + ldap_err2string(code);
  // Negative codes come from Await or from the library, and the reason is set in both cases.
  if (code < 0) return false;
  if (code != LDAP_SUCCESS) {
    *reason = std::string(what) + ": " + ldap_err2string(code);
    return false;
  }
  return true;
}

bool Loopback(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
}

// TLS on the session: the certificate required and checked against the CA
// file (or the system's CAs) and the host; with `startTls` the StartTLS
// request first, its answer awaited within the time-out.
bool UseTls(Session& s, const LdapSettings& settings, bool startTls, std::string* reason) {
  // `client` 0 asks for a client-side context.
  const int hard = LDAP_OPT_X_TLS_HARD, version = LDAP_OPT_X_TLS_PROTOCOL_TLS1_2, client = 0;
  // The order matters: NEWCTX comes last because it builds the context from the options set before
  // it. An option that cannot be set ends the login instead of continuing with weaker checks.
  if (ldap_set_option(s.ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &hard) != LDAP_OPT_SUCCESS ||
      ldap_set_option(s.ld, LDAP_OPT_X_TLS_PROTOCOL_MIN, &version) != LDAP_OPT_SUCCESS ||
      (!settings.caFile.empty() &&
       ldap_set_option(s.ld, LDAP_OPT_X_TLS_CACERTFILE, settings.caFile.c_str()) != LDAP_OPT_SUCCESS) ||
      ldap_set_option(s.ld, LDAP_OPT_X_TLS_NEWCTX, &client) != LDAP_OPT_SUCCESS) {
    *reason = "TLS to the directory cannot be set up";
    return false;
  }
  // With ldaps there is no request to send, as the handshake belongs to opening the connection.
  if (!startTls) return true;
  int id = 0;
  int code = ldap_extended_operation(s.ld, LDAP_EXOP_START_TLS, nullptr, nullptr, nullptr, &id);
  Message answer;
  if (code == LDAP_SUCCESS) code = Await(s, id, &answer, "StartTLS", reason);
  else *reason = std::string("StartTLS: ") + ldap_err2string(code);
  if (code < 0) return false;
  if (code != LDAP_SUCCESS) {
    *reason = std::string("StartTLS: ") + ldap_err2string(code);
    return false;
  }
  // The directory has agreed to StartTLS; the handshake itself, with the certificate check,
  // happens here.
  code = ldap_install_tls(s.ld);
  if (code != LDAP_SUCCESS) {
    char* detail = nullptr;
    // The library allocates this text, often the certificate's actual problem, and it must be
    // freed with ldap_memfree.
    ldap_get_option(s.ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &detail);
    *reason = std::string("StartTLS: ") + ldap_err2string(code) + (detail ? std::string(": ") + detail : "");
    if (detail) ldap_memfree(detail);
    return false;
  }
  return true;
}

// The value escaped for a search filter (RFC 4515), or false.
bool Escaped(std::string_view value, std::string* out) {
  // Without escaping, a user name of "*" would match every entry. "a*b" becomes "a\2ab", which
  // matches only the literal star.
  std::vector<char> copy(value.begin(), value.end());
  berval in{static_cast<ber_len_t>(copy.size()), copy.data()};
  berval escaped{0, nullptr};
  if (ldap_bv2escaped_filter_value(&in, &escaped) != 0 || !escaped.bv_val) return false;
  out->assign(escaped.bv_val, escaped.bv_len);
  ber_memfree(escaped.bv_val);
  return true;
}

}  // namespace

// Wipes the bind password on every way out of a login, since the settings live for one
// Authenticate call.
LdapSettings::~LdapSettings() { explicit_bzero(password.data(), password.size()); }

// Fills the settings from the first instance of the first configured backend; further ones are not
// looked at. False comes with a reason, and the settings may then be partly filled.
bool ReadLdapSettings(LdapSettings* settings, std::string* reason) {
  GXPtr<IGXGDSKey> root, backend, instance;
  std::string backendName, instanceName;
  // Each step needs the key opened by the one before, and the || chain stops at the first that
  // fails.
  if (GXGDSOpenKey(kLdapBackendsKey, root.put()) != GX_OK || (backendName = FirstSubKey(root.get())).empty() ||
      root->GetSubKey(backendName.c_str(), backend.put()) != GX_OK ||
      (instanceName = FirstSubKey(backend.get())).empty() ||
      backend->GetSubKey(instanceName.c_str(), instance.put()) != GX_OK) {
    *reason = "no LDAP backend instance is configured";
    return false;
  }
  settings->host = Text(instance.get(), kLdapHost);
  settings->user = Text(instance.get(), kLdapUser);
  settings->userPath = Text(instance.get(), kLdapUserPath);
  settings->groupPath = Text(instance.get(), kLdapGroupPath);
  unsigned long port = kLdapDefaultPort;
  if (GXGDSGetKeyValueLong(instance.get(), kLdapPort, &port) != GX_OK) port = kLdapDefaultPort;
  settings->port = port;
  std::string stored = Text(instance.get(), kLdapPassword);
  settings->password.clear();
  // With no stored password the field stays empty, and LdapCheck then searches without binding
  // first, even if a user is configured.
  if (!stored.empty()) {
    char clear[gx::conn::kStoredSecretArea] = {};
    const HRESULT hr = tavodecipherstring(stored.c_str(), clear, sizeof clear);
    settings->password = clear;
    // Wiped before the result is tested, so the failure path leaves no clear text in the buffer
    // either.
    explicit_bzero(clear, sizeof clear);
    if (hr != GX_OK) {
      *reason = "the stored password of LDAP backend " + backendName + "\\" + instanceName + " cannot be deciphered";
      return false;
    }
  }
  unsigned long timeout = kLdapDefaultTimeoutSeconds;
  GXPtr<IGXGDSKey> auth;
  // An out-of-range number falls back to the default and is not clamped: 0 gives
  // kLdapDefaultTimeoutSeconds, not 1.
  if (GXGDSOpenKey(kAuthKey, auth.put()) == GX_OK &&
      GXGDSGetKeyValueLong(auth.get(), kAuthLdapTimeoutValue, &timeout) == GX_OK &&
      (timeout < 1 || timeout > kLdapMaxTimeoutSeconds))
    timeout = kLdapDefaultTimeoutSeconds;
  settings->timeoutSeconds = timeout;
  // Without an AUTH key the mode is automatic, the system's CAs are used and plain LDAP stays
  // limited to loopback.
  const std::string tls = auth ? Text(auth.get(), kAuthLdapTlsValue) : std::string();
  if (tls.empty()) settings->tls = LdapSettings::Tls::kAuto;
  else if (strcasecmp(tls.c_str(), "starttls") == 0) settings->tls = LdapSettings::Tls::kStartTls;
  else if (strcasecmp(tls.c_str(), "ldaps") == 0) settings->tls = LdapSettings::Tls::kLdaps;
  else if (strcasecmp(tls.c_str(), "none") == 0) settings->tls = LdapSettings::Tls::kNone;
  else {
    *reason = "AUTH " + std::string(kAuthLdapTlsValue) + " is none of starttls, ldaps and none";
    return false;
  }
  settings->caFile = auth ? Text(auth.get(), kAuthLdapCaFileValue) : std::string();
  unsigned long allowPlain = 0;
  // Exactly 1 allows it; any other number counts as no.
  settings->allowPlain =
      auth && GXGDSGetKeyValueLong(auth.get(), kAuthLdapAllowPlainValue, &allowPlain) == GX_OK && allowPlain == 1;
  // The port is checked in its full unsigned long width, so 65536 is refused rather than wrapped
  // to 0.
  if (!PlainHost(settings->host) || settings->port == 0 || settings->port > 65535) {
    *reason = "LDAP backend " + backendName + "\\" + instanceName + " names no usable host and port";
    return false;
  }
  if (settings->userPath.empty()) {
    *reason = "LDAP backend " + backendName + "\\" + instanceName + " names no UserPath";
    return false;
  }
  return true;
}

// True only when the directory accepted the password; `rights` may be 0 even then, for a user in
// neither group.
bool LdapCheck(const LdapSettings& settings, std::string_view user, std::string_view password, Rights* rights,
               std::string* reason) {
  *rights = 0;
  // A simple bind without a password is an anonymous bind, which succeeds.
  if (user.empty() || password.empty()) {
    *reason = "an empty user name or password";
    return false;
  }
  // Checked before any connection is made, so oversized input never reaches the directory.
  if (user.size() > kMaxUserNameBytes || password.size() > kMaxPasswordBytes) {
    *reason = "a user name or password that is too long";
    return false;
  }
  using Tls = LdapSettings::Tls;
  const bool loopback = Loopback(settings.host);
  // The automatic mode resolves to clear text for loopback and StartTLS for any other host. It
  // never yields kNone for a remote host, so the test below concerns an explicit "none".
  const Tls tls = settings.tls != Tls::kAuto ? settings.tls : loopback ? Tls::kNone : Tls::kStartTls;
  if (tls == Tls::kNone && !loopback && !settings.allowPlain) {
    *reason = "plain LDAP to " + settings.host + ", not loopback, needs AUTH " + kAuthLdapAllowPlainValue + " 1";
    return false;
  }
  Session s;
  s.timeout.tv_sec = static_cast<time_t>(settings.timeoutSeconds);
  const std::string url =
      (tls == Tls::kLdaps ? "ldaps://" : "ldap://") + settings.host + ":" + std::to_string(settings.port) + "/";
  // This only prepares the handle; the connection opens with the first operation, so the options
  // below still take effect on it.
  if (ldap_initialize(&s.ld, url.c_str()) != LDAP_SUCCESS || !s.ld) {
    *reason = "the directory's address cannot be used";
    return false;
  }
  const int version = LDAP_VERSION3;
  const int seconds = static_cast<int>(settings.timeoutSeconds);
  // StartTLS is an extended operation, which exists only from protocol version 3 on.
  ldap_set_option(s.ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  // The library does not chase referrals to other servers, so the searches stay with the
  // configured host.
  ldap_set_option(s.ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  ldap_set_option(s.ld, LDAP_OPT_NETWORK_TIMEOUT, &s.timeout);
  ldap_set_option(s.ld, LDAP_OPT_TIMEOUT, &s.timeout);
  ldap_set_option(s.ld, LDAP_OPT_TIMELIMIT, &seconds);
  // Must precede the first bind, or the configured user's password would cross the network before
  // encryption.
  if (tls != Tls::kNone && !UseTls(s, settings, tls == Tls::kStartTls, reason)) return false;

  // The search runs as the configured bind user (anonymously without one).
  if (!settings.user.empty() && !settings.password.empty() &&
      !Bind(s, settings.user, settings.password, "the bind as the backend's user", reason))
    return false;
  std::string name;
  if (!Escaped(user, &name)) {
    *reason = "the user name cannot be escaped";
    return false;
  }
  Message found;
  // Only the entry's name is needed, so no attributes are requested. A limit of 2 is enough to
  // tell a unique match from an ambiguous one.
  if (!Search(s, settings.userPath, "(uid=" + name + ")", LDAP_NO_ATTRS, 2, &found, "the user's search", reason))
    return false;
  // Zero entries means an unknown user; with two it would be unclear whose password is being
  // proved.
  if (ldap_count_entries(s.ld, found.m) != 1) {
    *reason = "the user's search did not find exactly one entry";
    return false;
  }
  char* dnText = ldap_get_dn(s.ld, ldap_first_entry(s.ld, found.m));
  if (!dnText) {
    *reason = "the user's entry has no name";
    return false;
  }
  const std::string dn = dnText;
  ldap_memfree(dnText);

  // Collected locally and copied to `rights` only after the user's own bind, so a wrong password
  // never yields rights.
  Rights granted = 0;
  std::string member;
  // An empty GroupPath does not fail the login; the user simply gets no rights. The name is
  // escaped again because a DN may hold characters such as parentheses that mean something in a
  // filter.
  if (!settings.groupPath.empty() && Escaped(dn, &member)) {
    Message groups;
    const std::string filter = std::string("(&(objectClass=groupOfNames)(member=") + member + ")(|(cn=" +
                               kAdminGroup + ")(cn=" + kDeployGroup + ")))";
    if (!Search(s, settings.groupPath, filter, "cn", kMaxGroups, &groups, "the groups' search", reason)) return false;
    for (LDAPMessage* e = ldap_first_entry(s.ld, groups.m); e; e = ldap_next_entry(s.ld, e)) {
      berval** names = ldap_get_values_len(s.ld, e, "cn");
      // cn may have several values, and each is compared; `names` is null when the entry returned
      // none.
      for (int i = 0; names && names[i]; ++i) {
        const std::string_view cn(names[i]->bv_val, names[i]->bv_len);
        auto is = [&](const char* group) {
          // The lengths are compared first, so a cn that merely begins with the group's name does
          // not match. Case is ignored.
          return cn.size() == strlen(group) && strncasecmp(cn.data(), group, cn.size()) == 0;
        };
        // Depends on the order of kRights: row 0 must be the administration right and row 1 the
        // deployment right. A user in both groups gets both bits.
        if (is(kAdminGroup)) granted |= kRights[0].bit;
        if (is(kDeployGroup)) granted |= kRights[1].bit;
      }
      ldap_value_free_len(names);
    }
  }
  // The password is proved last, by a bind as the entry found.
  if (!Bind(s, dn, password, "the user's bind", reason)) return false;
  *rights = granted;
  return true;
}

}  // namespace gx::auth
