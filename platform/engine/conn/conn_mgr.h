// GXConnMgr: the connection manager ("IID_IGXConnMgr"). It makes listeners
// and connections, keeps one connection per peer for MakeConn and beside it
// up to MaxRequestConnections - 1 more that MakeRequestConn shares out among
// requests, and tells its notify clients of each new one (gx/connmgr.h).
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "conn_acceptor.h"
#include "conn_environment.h"
#include "gx/basic.h"
#include "gx/connmgr.h"
#include "gx/module_glue.h"
#include "gx/notify.h"
#include "gx/ptr.h"
#include "notify_hub.h"
#include "tcp_conn.h"

namespace gx::conn {

class GXConnMgr final : public IGXConnMgr, public IGXNotifySource {
 public:
  explicit GXConnMgr(std::shared_ptr<ConnEnvironment> env);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT Shutdown() override;
  HRESULT MakeConnAccept(unsigned short port, IGXConnAccept** out) override;
  HRESULT MakeConn(unsigned long address, unsigned short port, IGXConn** out, unsigned short* made) override;
  HRESULT MakeRequestConn(unsigned long address, unsigned short port, IGXConn** out,
                          unsigned short* made) override;
  HRESULT MakeRequestConnWithin(unsigned long address, unsigned short port, unsigned long withinMs, IGXConn** out,
                                unsigned short* made) override;
  HRESULT ProbeConn(unsigned long address, unsigned short port, unsigned long withinMs) override;
  HRESULT MakeClientAccept(unsigned long address, unsigned short port, IGXConnAccept** out) override;
  HRESULT MakeClientAcceptNamed(unsigned long address, unsigned short port, unsigned long nameAddress,
                                unsigned short namePort, IGXConnAccept** out) override;
  HRESULT MakeClientConn(unsigned long address, unsigned short port, IGXConn** out) override;

  HRESULT AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                    unsigned long* cookie) override;
  HRESULT DelNotify(unsigned long cookie) override;

  ConnEnvironment& Environment() { return *m_env; }

 private:
  // One peer of MakeConn: its mutex makes callers for the same peer wait for
  // one connection attempt instead of each making its own.
  // MakeRequestConn reads the slot under the mutex shared; every change
  // takes it alone.
  struct PeerSlot {
    std::shared_mutex mutex;
    GXPtr<GXTcpConn> conn;
    // MakeRequestConn's connections besides conn, made while all were busy.
    std::vector<GXPtr<GXTcpConn>> more;
    std::atomic<size_t> turn{0};          // where the next choice starts, so callers spread
    std::atomic<bool> connecting{false};  // a caller is making one more
    std::chrono::steady_clock::time_point retryAfter{};  // after a failed attempt
  };

  ~GXConnMgr();
  // The peer's slot, made the first time; it lives as long as the manager.
  PeerSlot* SlotOf(uint32_t address, uint16_t port);
  // The same, through the calling thread's last one when it is this peer's.
  PeerSlot* RequestSlotOf(uint32_t address, uint16_t port);
  static uint64_t NextSerial();
  // withinMs 0: CONN\ConnectTimeoutSeconds; else the shorter of the two.
  HRESULT Connect(uint32_t address, uint16_t port, GXTcpConn** out, unsigned long withinMs = 0);
  // Closes the connections dialled so far; see MakeConnAccept.
  void CloseDialled();
  HRESULT MakeConnWithin(unsigned long address, unsigned short port, unsigned long withinMs, IGXConn** out,
                         unsigned short* made);
  // Registers a listener made and tells the notify clients.
  void AddListener(const GXPtr<GXConnAcceptor>& listener);
  // This engine's ENG\<n> "Address" (numeric IPv4; 127.0.0.1 when missing
  // or not one, the latter logged): where its listener listens.
  uint32_t ListenAddress();
  IGXObject* Self() { return static_cast<IGXConnMgr*>(this); }

  GXBasic m_ref;
  GXDllLock m_lock;
  const std::shared_ptr<ConnEnvironment> m_env;
  const std::shared_ptr<NotifyHub> m_hub = std::make_shared<NotifyHub>();

  const uint64_t m_serial = NextSerial();  // told apart from a manager made later at the same address
  std::atomic<uint64_t> m_generation{0};   // Shutdowns so far
  std::shared_mutex m_mutex;  // the tables below (the peers read shared)
  std::map<std::pair<uint32_t, uint16_t>, std::unique_ptr<PeerSlot>> m_peers;
  std::vector<std::unique_ptr<PeerSlot>> m_retired;  // the peers' slots before a Shutdown, emptied
  std::vector<GXPtr<GXConnAcceptor>> m_listeners;
};

}  // namespace gx::conn
