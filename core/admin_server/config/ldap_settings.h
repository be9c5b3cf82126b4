// The instance entries of the LDAP backend commands: backend name, instance
// name, group path, user path, host, password, user (each a zero-terminated
// text of at most 255 characters) and the port (32 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gx::tas {

struct LdapEntry {
  std::string backend, instance, groupPath, userPath, host, password, user;
  uint32_t port = 0;
  ~LdapEntry();  // wipes the password
};

// A 32-bit entry count, then the entries (a SETLDAP payload, a GETLDAP
// reply's data), read whole: every text ends within the bytes and holds at
// most 255 characters, and the count is exactly the entries that follow.
// `toStore` (SETLDAP) also wants usable key names for the backend and the
// instance (not empty, no "\") and a port of 1-65535. False, with
// `entries` empty, otherwise.
bool ReadLdapEntries(const uint8_t* bytes, size_t length, bool toStore, std::vector<LdapEntry>* entries);
// One entry as both commands carry it.
void AppendLdapEntry(std::vector<uint8_t>* out, const LdapEntry& entry);

}  // namespace gx::tas
