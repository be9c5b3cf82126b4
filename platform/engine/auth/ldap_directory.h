// Logins against an LDAP directory: the first configured backend instance
// (gx/ldap_backends.h) names the server, the bind user and its stored
// password; a user is found below UserPath by uid, its rights come from the
// groups below GroupPath that list it as a member, and its password is
// proved by a bind as the entry found.
//
// The directory is reached over TLS, its certificate checked against the
// CA certificates of AUTH "LdapCaFile" (the system's without one) and the
// host named: AUTH "LdapTls" "ldaps" speaks TLS from the start,
// "starttls" asks for StartTLS first; without either a host other than
// loopback gets StartTLS, and loopback stays in clear. Plain LDAP to a
// host other than loopback ("LdapTls" "none") only with AUTH
// "LdapAllowPlain" 1.
#pragma once

#include <string>
#include <string_view>

#include "user_rights.h"

namespace gx::auth {

struct LdapSettings {
  std::string host;
  unsigned long port = 389;
  std::string user;
  std::string password;  // deciphered; wiped when the settings end
  std::string userPath;
  std::string groupPath;
  unsigned long timeoutSeconds = 10;
  enum class Tls { kAuto, kStartTls, kLdaps, kNone };
  Tls tls = Tls::kAuto;
  std::string caFile;       // empty: the system's CA certificates
  bool allowPlain = false;  // plain LDAP to a host other than loopback
  ~LdapSettings();
};

// The first instance of the first backend and the AUTH key's time-out.
// False with the reason (never a secret) when none is usable.
bool ReadLdapSettings(LdapSettings* settings, std::string* reason);

// Whether `password` is the password of `user` in the directory, and then
// its rights. An empty user or password is refused before anything is
// sent. False with the reason (never the password) otherwise.
bool LdapCheck(const LdapSettings& settings, std::string_view user, std::string_view password, Rights* rights,
               std::string* reason);

}  // namespace gx::auth
