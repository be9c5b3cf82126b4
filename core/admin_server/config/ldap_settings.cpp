#include "ldap_settings.h"

#include <string.h>

#include "gx/bigendian.h"

namespace gx::tas {
namespace {

inline constexpr size_t kMaxText = 255;
// The fewest bytes an entry takes: seven zeros and the port.
inline constexpr size_t kLeastEntryBytes = 7 + 4;

bool Text(gx::be::Reader* reader, std::string* out) {
  const char* at = nullptr;
  size_t n = 0;
  if (!reader->text(at, n) || n > kMaxText) return false;
  out->assign(at, n);
  return true;
}

bool KeyName(const std::string& name) { return !name.empty() && name.find('\\') == std::string::npos; }

}  // namespace

LdapEntry::~LdapEntry() { explicit_bzero(password.data(), password.size()); }

bool ReadLdapEntries(const uint8_t* bytes, size_t length, bool toStore, std::vector<LdapEntry>* entries) {
  entries->clear();
  gx::be::Reader reader(bytes, bytes ? length : 0);
  uint32_t count = 0;
  if (!reader.u32(count) || count > reader.remaining() / kLeastEntryBytes) return false;
  entries->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    LdapEntry& e = entries->emplace_back();
    if (!Text(&reader, &e.backend) || !Text(&reader, &e.instance) || !Text(&reader, &e.groupPath) ||
        !Text(&reader, &e.userPath) || !Text(&reader, &e.host) || !Text(&reader, &e.password) ||
        !Text(&reader, &e.user) || !reader.u32(e.port) ||
        (toStore && (!KeyName(e.backend) || !KeyName(e.instance) || e.port == 0 || e.port > 65535))) {
      entries->clear();
      return false;
    }
  }
  if (reader.remaining() != 0) {
    entries->clear();
    return false;
  }
  return true;
}

void AppendLdapEntry(std::vector<uint8_t>* out, const LdapEntry& entry) {
  for (const std::string* text : {&entry.backend, &entry.instance, &entry.groupPath, &entry.userPath, &entry.host,
                                  &entry.password, &entry.user})
    out->insert(out->end(), text->c_str(), text->c_str() + text->size() + 1);
  const uint8_t port[4] = {static_cast<uint8_t>(entry.port >> 24), static_cast<uint8_t>(entry.port >> 16),
                           static_cast<uint8_t>(entry.port >> 8), static_cast<uint8_t>(entry.port)};
  out->insert(out->end(), port, port + 4);
}

}  // namespace gx::tas
