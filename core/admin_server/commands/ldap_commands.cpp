// GETLDAP (500) and SETLDAP (501): the LDAP directory backends' settings,
// one key per backend and one per instance below it (gx/ldap_backends.h).
// The bind password is stored only in its enciphered form and is never
// answered: GETLDAP gives it empty, and a SETLDAP entry with an empty
// password keeps the one stored for its backend and instance.
#include <strings.h>

#include <map>
#include <utility>

#include "command_support.h"
#include "gx/ldap_backends.h"
#include "ldap_settings.h"
#include "stored_secret.h"

namespace gx::tas {
namespace {

inline constexpr size_t kArea = 256;  // a name or value of at most 255 characters

// The name of sub-key `index`, or false past the last.
bool SubKeyName(IGXGDSKey* key, unsigned long index, std::string* name) {
  char text[kArea] = {};
  unsigned long size = sizeof text;
  if (key->EnumSubKeys(index, text, &size) != GX_OK) return false;
  *name = text;
  return true;
}

bool ReadText(IGXGDSKey* key, const char* name, std::string* out) {
  char text[kArea] = {};
  if (GXGDSGetKeyValueString(key, name, text, sizeof text) != GX_OK) return false;
  *out = text;
  return true;
}

void Wipe(std::string* text) { explicit_bzero(text->data(), text->size()); }

}  // namespace

void HandleGetLdap(Request& r) {
  unsigned long missing = 0;
  uint32_t count = 0;
  std::vector<uint8_t> entries;
  GXPtr<IGXGDSKey> root;
  if (GXGDSOpenKey(kLdapBackendsKey, root.put()) != GX_OK) {
    ++missing;
  } else {
    std::string backendName;
    for (unsigned long b = 0; SubKeyName(root.get(), b, &backendName); ++b) {
      GXPtr<IGXGDSKey> backend;
      if (root->GetSubKey(backendName.c_str(), backend.put()) != GX_OK) {
        ++missing;
        continue;
      }
      std::string instanceName;
      for (unsigned long i = 0; SubKeyName(backend.get(), i, &instanceName); ++i) {
        GXPtr<IGXGDSKey> instance;
        if (backend->GetSubKey(instanceName.c_str(), instance.put()) != GX_OK) return r.Fail({});
        LdapEntry entry;
        entry.backend = backendName;
        entry.instance = instanceName;
        for (auto [value, text] : {std::pair<const char*, std::string*>{kLdapGroupPath, &entry.groupPath},
                                   {kLdapUserPath, &entry.userPath}, {kLdapHost, &entry.host},
                                   {kLdapUser, &entry.user}})
          if (!ReadText(instance.get(), value, text)) {
            ++missing;
            *text = "Undefined";
          }
        // The password is written only: its place stays empty.
        std::string stored;
        if (!ReadText(instance.get(), kLdapPassword, &stored)) ++missing;
        unsigned long port = kLdapDefaultPort;
        if (GXGDSGetKeyValueLong(instance.get(), kLdapPort, &port) != GX_OK) {
          ++missing;
          port = kLdapDefaultPort;
        }
        entry.port = static_cast<uint32_t>(port);
        AppendLdapEntry(&entries, entry);
        ++count;
      }
    }
  }
  std::vector<uint8_t> data;
  Append32(&data, count);
  AppendBytes(&data, entries.data(), entries.size());
  if (missing) return r.Fail({}, data);
  r.Succeed({}, data);
}

void HandleSetLdap(Request& r) {
  TasLog(MSG_TAS_SETLDAP, GX_SEV_INFO);
  // The whole payload is checked before anything is removed.
  std::vector<LdapEntry> entries;
  bool usable = ReadLdapEntries(r.Payload(), r.PayloadLength(), true, &entries);
  // A password whose stored form would not fit its area.
  for (const LdapEntry& entry : entries) usable = usable && entry.password.size() <= gx::conn::kMaxStoredSecretClear;
  if (!usable) {
    TasLog(MSG_TAS_SETLDAP_MALFORMED, GX_SEV_ERROR, r.Client().Name());
    return r.Fail({});
  }
  GXPtr<IGXGDSKey> root;
  if (GXGDSOpenKey(kLdapBackendsKey, root.put()) != GX_OK) {
    // A first SETLDAP makes the key; with nothing to write there is
    // nothing to remove either.
    if (entries.empty()) return r.Succeed();
    GXPtr<IGXGDSKey> top;
    if (GXGDSGetLocalRoot(top.put()) != GX_OK || top->CreateSubKey(kLdapBackendsKey, nullptr, 0, root.put()) != GX_OK ||
        !root) {
      TasLog(MSG_TAS_SETLDAP_FAILED, GX_SEV_INFO);
      return r.Fail({});
    }
  }
  unsigned long errors = 0;
  // The stored passwords, kept for entries that give none.
  std::map<std::pair<std::string, std::string>, std::string> kept;
  std::string backendName;
  for (unsigned long b = 0; SubKeyName(root.get(), b, &backendName); ++b) {
    GXPtr<IGXGDSKey> backend;
    if (root->GetSubKey(backendName.c_str(), backend.put()) != GX_OK) continue;
    std::string instanceName;
    while (SubKeyName(backend.get(), 0, &instanceName)) {
      GXPtr<IGXGDSKey> instance;
      std::string stored;
      if (backend->GetSubKey(instanceName.c_str(), instance.put()) == GX_OK &&
          ReadText(instance.get(), kLdapPassword, &stored))
        kept[{backendName, instanceName}] = stored;
      instance.reset();
      if (GXGDSDeleteTree(backend.get(), instanceName.c_str()) != GX_OK) {
        ++errors;
        break;
      }
    }
  }
  for (LdapEntry& entry : entries) {
    GXPtr<IGXGDSKey> backend, instance;
    if (root->CreateSubKey(entry.backend.c_str(), kLdapBackendClass, 0, backend.put()) != GX_OK || !backend) {
      ++errors;
      continue;
    }
    if (backend->CreateSubKey(entry.instance.c_str(), kLdapInstanceClass, 0, instance.put()) != GX_OK) ++errors;
    if (!instance) continue;
    auto text = [&](const char* name, const std::string& value) {
      if (instance->SetValue(name, 1, value.c_str(), static_cast<unsigned long>(value.size() + 1)) != GX_OK) ++errors;
    };
    text(kLdapGroupPath, entry.groupPath);
    text(kLdapUserPath, entry.userPath);
    text(kLdapHost, entry.host);
    if (entry.password.empty()) {
      auto old = kept.find({entry.backend, entry.instance});
      if (old != kept.end()) text(kLdapPassword, old->second);
    } else {
      char stored[gx::conn::kStoredSecretArea] = {};
      if (tavoencipherstring(entry.password.c_str(), stored, sizeof stored) != GX_OK) ++errors;
      else text(kLdapPassword, stored);
    }
    Wipe(&entry.password);
    text(kLdapUser, entry.user);
    const uint32_t port = entry.port;
    if (instance->SetValue(kLdapPort, 4, &port, sizeof port) != GX_OK) ++errors;
  }
  if (errors) {
    TasLog(MSG_TAS_SETLDAP_FAILED, GX_SEV_INFO);
    return r.Fail({});
  }
  r.Succeed();
}

}  // namespace gx::tas
