// Where the LDAP directory backends are configured: one key per backend
// below kLdapBackendsKey, one per instance below it, each instance with the
// values below. The administration server reads and replaces them (GETLDAP,
// SETLDAP); the credentials module logs users in against the first
// instance of the first backend when the AUTH key's "Backend" is "ldap".
#pragma once

#include <cstdint>

namespace gx {

inline constexpr char kLdapBackendsKey[] = "SOFTWARE\\Brevanta\\Application Server\\GDS\\Backends\\LDAP";
inline constexpr char kLdapBackendClass[] = "LDAP backend";
inline constexpr char kLdapInstanceClass[] = "LDAP backend instance";

inline constexpr char kLdapGroupPath[] = "GroupPath";
inline constexpr char kLdapUserPath[] = "UserPath";
inline constexpr char kLdapHost[] = "Host";
inline constexpr char kLdapPassword[] = "Password";  // the stored form (tavoencipherstring)
inline constexpr char kLdapUser[] = "User";
inline constexpr char kLdapPort[] = "Port";  // a number
inline constexpr uint32_t kLdapDefaultPort = 389;

// The AUTH key's "Backend": "file" (the password file, the default) or
// "ldap"; "LdapTimeoutSeconds" bounds the connect and each directory
// operation.
inline constexpr char kAuthBackendValue[] = "Backend";
inline constexpr char kAuthLdapTimeoutValue[] = "LdapTimeoutSeconds";
inline constexpr unsigned long kLdapDefaultTimeoutSeconds = 10, kLdapMaxTimeoutSeconds = 120;

}  // namespace gx
