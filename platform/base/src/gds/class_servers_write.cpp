// Writing a component's servers and its enabled flag (the administration
// server's registrations), in the layout class_servers.h reads.
#include <charconv>
#include <cstring>
#include <string>

#include "gx/class_servers.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace {

// The path below the local root ("SOFTWARE\..." without a leading root).
HRESULT Create(IGXGDSKey* root, const std::string& path, IGXGDSKey** out) {
  // Tested here so that both public functions can pass their root on unchecked.
  if (!root) return GXE_GDS_INVALID;
  return root->CreateSubKey(path.c_str(), "", 0, out);
}

}  // namespace

// Stores the class's name and, if given, one server written as host:port=flags. For "alpha:80=1"
// the value "alpha:80" is set to the number 1 under the class's "GDS" key.
HRESULT GXRegisterMoreServers(IGXGDSKey* root, const char* classIdText, const char* name, const char* server,
                              unsigned long) {
  if (!classIdText || !*classIdText || std::strlen(classIdText) > GX_CLASS_ID_TEXT_MAX) return GXE_GDS_INVALID;
  const std::string base = std::string(GX_GDS_CLASSDEF_ROOT "\\") + classIdText;
  GXPtr<IGXGDSKey> key;
  if (HRESULT hr = Create(root, base, key.put()); hr != GX_OK) return hr;
  const std::string shown = name ? name : "";
  // The size counts the terminating zero. A null name is stored as an empty text, replacing a name
  // already there.
  if (HRESULT hr = key->SetValue("Name", 1, shown.c_str(), static_cast<unsigned long>(shown.size() + 1)); hr != GX_OK)
    return hr;
  // Without a server the call is complete. With one, the class key and name are already stored by
  // now, whatever the server text turns out to be.
  if (!server || !*server) return GX_OK;
  const char* equals = std::strchr(server, '=');
  if (!equals || equals == server) return GXE_GDS_INVALID;
  const std::string valueName(server, equals);
  std::string host;
  uint16_t port = 0;
  // Called only for its verdict: host and port are not used further, and the whole text becomes
  // the value's name.
  if (!GXSplitClassServer(valueName, &host, &port)) return GXE_GDS_INVALID;
  uint32_t value = 0;
  const char* end = equals + 1 + std::strlen(equals + 1);
  auto [at, error] = std::from_chars(equals + 1, end, value);
  // The number must be decimal, fit 32 bits and reach the end of the text, so "alpha:80=" and
  // "alpha:80=1x" are refused before the "GDS" key is created.
  if (error != std::errc() || at != end || at == equals + 1) return GXE_GDS_INVALID;
  GXPtr<IGXGDSKey> servers;
  if (HRESULT hr = Create(root, base + "\\GDS", servers.put()); hr != GX_OK) return hr;
  return servers->SetValue(valueName.c_str(), 4, &value, sizeof value);
}

HRESULT GXToggleEnabledClassImp(IGXGDSKey* root, const char* classIdText, unsigned long flag) {
  if (!classIdText || !*classIdText || std::strlen(classIdText) > GX_CLASS_ID_TEXT_MAX) return GXE_GDS_INVALID;
  GXPtr<IGXGDSKey> key;
  if (HRESULT hr = Create(root, std::string(GX_GDS_CLASSIMP_ROOT "\\") + classIdText + "\\1.0", key.put()); hr != GX_OK)
    return hr;
  const uint32_t value = static_cast<uint32_t>(flag);
  // The flag is stored as a 32-bit number just as given, not reduced to 0 or 1.
  return key->SetValue("Enabled", 4, &value, sizeof value);
}
