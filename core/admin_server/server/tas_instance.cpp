#include "tas_instance.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdlib>
#include <cstring>

#include "tas_messages.h"
#include "tas_settings.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

GXPtr<IGXGDSKey> Open(const std::string& path) {
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(path.c_str(), key.put()) != GX_OK) key.reset();
  return key;
}

std::string Text(IGXGDSKey* key, const char* value, size_t size, const char* otherwise) {
  std::string text(size, '\0');
  if (!key || GXGDSGetKeyValueString(key, value, text.data(), static_cast<unsigned long>(size)) != GX_OK) return otherwise;
  text.resize(strnlen(text.data(), size));
  return text;
}

// A host text or dotted address as an IPv4 address (host order); 0 when it
// names none.
uint32_t HostAddress(const std::string& host) {
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) return ntohl(parsed.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
  const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return address;
}

}  // namespace

uint32_t HostToAddress(const std::string& host) { return HostAddress(host); }

GXTES::GXTES(const char* name) : m_name(name ? name : "") {
  if (m_name.size() > kMaxInstanceName) m_name.resize(kMaxInstanceName);
  const std::string root = std::string(kServerKey) + "\\" + m_name;
  GXPtr<IGXGDSKey> engines = Open(root + "\\ENG");
  if (!engines) TasLog(MSG_TAS_NO_ENGINE_DIR, GX_SEV_ERROR, m_name);
  m_txnKey = Open(root + "\\TXNMGR");
  if (!m_txnKey) TasLog(MSG_TAS_NO_TXN_KEY, GX_SEV_ERROR, m_name);
  const std::string main = Text(engines.get(), "Main", 32, "0");
  GXPtr<IGXGDSKey> mainKey = engines ? Open(root + "\\ENG\\" + main) : GXPtr<IGXGDSKey>();
  if (engines && !mainKey) TasLog(MSG_TAS_NO_ENGINE_DIR, GX_SEV_ERROR, m_name);
  unsigned long port = 0;
  m_mainHost = Text(mainKey.get(), "Host", 300, "");
  if (mainKey && !m_mainHost.empty() && GXGDSGetKeyValueLong(mainKey.get(), "Port", &port) == GX_OK)
    m_mainPort = static_cast<uint32_t>(port);
  m_mainAddress = HostAddress(m_mainHost);
}

HRESULT GXTES::Activate() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  const std::string root = std::string(kServerKey) + "\\" + m_name;
  m_key = Open(root);
  if (!m_key) {
    TasLog(MSG_TAS_NO_INSTANCE_KEY, GX_SEV_ERROR, m_name);
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXGDSKey> cluster = Open(root + "\\ClusterName");
  if (cluster) {
    char valueName[101] = {};
    char data[512];
    unsigned long nameSize = sizeof valueName - 1, type = 0, dataSize = sizeof data;
    if (cluster->EnumValues(0, valueName, &nameSize, &type, data, &dataSize) == GX_OK) m_clusterName = valueName;
  }
  m_engineKey = Open(root + "\\ENG");
  if (!m_engineKey) {
    TasLog(MSG_TAS_NO_ENGINE_DIR, GX_SEV_ERROR, m_name);
    return GXE_NOTAVAILABLE;
  }
  TasLog(MSG_TAS_INSTANCE, GX_SEV_INFO, m_name, DottedAddress(m_mainAddress), m_mainPort);
  return GX_OK;
}

HRESULT EnumTES(GXTES** out, uint16_t* count, uint16_t capacity, uint32_t) {
  if (!out || !count) return GXE_POINTER;
  for (GXTES* instance : g_tas.instances) {
    if (*count >= capacity) break;
    if (!instance) continue;
    instance->AddRef();
    out[(*count)++] = instance;
  }
  return GX_OK;
}

GXTES* FindTES(uint32_t address, uint32_t port) {
  for (GXTES* instance : g_tas.instances)
    if (instance && instance->MainAddress() == address && instance->MainPort() == port) {
      instance->AddRef();
      return instance;
    }
  return nullptr;
}

}  // namespace gx::tas
