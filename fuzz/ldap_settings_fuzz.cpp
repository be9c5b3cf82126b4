// The LDAP backend entries of SETLDAP and GETLDAP, read as the server reads
// a SETLDAP payload (the first byte picks the checks for storing) and
// written back: what is read again must be what was written.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ldap_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  std::vector<gx::tas::LdapEntry> entries;
  if (!gx::tas::ReadLdapEntries(data + 1, size - 1, data[0] & 1, &entries)) {
    if (!entries.empty()) __builtin_trap();
    return 0;
  }
  std::vector<uint8_t> again = {static_cast<uint8_t>(entries.size() >> 24), static_cast<uint8_t>(entries.size() >> 16),
                                static_cast<uint8_t>(entries.size() >> 8), static_cast<uint8_t>(entries.size())};
  for (const gx::tas::LdapEntry& e : entries) gx::tas::AppendLdapEntry(&again, e);
  if (again.size() != size - 1 || !std::equal(again.begin(), again.end(), data + 1)) __builtin_trap();
  return 0;
}
