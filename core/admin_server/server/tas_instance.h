// A server instance of this host (a CCS key below the version key): its
// name and the identity of its main engine, the IPv4 address and port by
// which commands name it. The engines it manages come with the engine
// processes; until then an instance holds its identity only.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::tas {

class GXTES {
 public:
  // Reads the instance's identity from the configuration: ENG "Main" (text,
  // "0" when missing), that engine's "Host" and "Port"; a missing key or
  // "Host" leaves the port 0.
  explicit GXTES(const char* name);

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release() {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  // Opens the instance key, reads the cluster name and opens the engine
  // directory again; nonzero (logged) when a key is missing.
  HRESULT Activate();

  const std::string& Name() const { return m_name; }
  uint32_t MainAddress() const { return m_mainAddress; }
  uint32_t MainPort() const { return m_mainPort; }
  const std::string& MainHost() const { return m_mainHost; }
  const std::string& ClusterName() const { return m_clusterName; }

 private:
  ~GXTES() = default;

  GXBasic m_ref;
  std::recursive_mutex m_lock;
  std::string m_name;
  std::string m_mainHost;
  std::string m_clusterName;
  uint32_t m_mainAddress = 0;
  uint32_t m_mainPort = 0;
  GXPtr<IGXGDSKey> m_key, m_engineKey, m_txnKey;
};

// The instances of the table in order, each with a reference, appended at
// *count while it is below `capacity`. GXE_POINTER without out or count.
HRESULT EnumTES(GXTES** out, uint16_t* count, uint16_t capacity, uint32_t reserved);
// The first instance whose main engine has this address and port, with a
// reference; null when none has.
GXTES* FindTES(uint32_t address, uint32_t port);

}  // namespace gx::tas
