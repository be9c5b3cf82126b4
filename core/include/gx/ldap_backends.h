// Where the LDAP directory backends are configured: one key per backend
// below kLdapBackendsKey, one per instance below it, each instance with the
// values below. The administration server reads and replaces them (GETLDAP,
// SETLDAP); the credentials module logs users in against the first
// instance of the first backend when the AUTH key's "Backend" is "ldap".
#pragma once

#include <cstdint>

#include "gx/setting_rows.h"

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
// How the directory is reached: "LdapTls" "starttls", "ldaps" or "none"
// (without it: StartTLS to a host other than loopback, loopback in clear),
// "LdapCaFile" the CA certificates its certificate is checked against (the
// system's without it), "LdapAllowPlain" 1 lets "none" reach a host other
// than loopback.
inline constexpr char kAuthLdapTlsValue[] = "LdapTls";
inline constexpr char kAuthLdapCaFileValue[] = "LdapCaFile";
inline constexpr char kAuthLdapAllowPlainValue[] = "LdapAllowPlain";

// An instance's values, read at each LDAP login (from the first instance
// of the first backend) and by GETLDAP; SETLDAP replaces them.
inline constexpr char kLdapInstancePath[] =
    "SOFTWARE\\Brevanta\\Application Server\\GDS\\Backends\\LDAP\\<backend>\\<instance>";
inline constexpr GXSettingRow kLdapInstanceRows[] = {
    {.path = kLdapInstancePath,
     .name = kLdapHost,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "host name or address of the directory",
     .defaultText = ""},
    {.path = kLdapInstancePath,
     .name = kLdapPort,
     .defaultValue = kLdapDefaultPort,
     .min = 1,
     .max = 65535,
     .effect = GXSettingEffect::EachUse,
     .description = "port of the directory"},
    {.path = kLdapInstancePath,
     .name = kLdapUser,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "the name the server binds with to look users up",
     .defaultText = ""},
    {.path = kLdapInstancePath,
     .name = kLdapPassword,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "that name's password, stored enciphered (GETLDAP never answers it)",
     .defaultText = ""},
    {.path = kLdapInstancePath,
     .name = kLdapUserPath,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "where users are looked up",
     .defaultText = ""},
    {.path = kLdapInstancePath,
     .name = kLdapGroupPath,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "where the groups giving a user's rights are looked up",
     .defaultText = ""},
};

}  // namespace gx
