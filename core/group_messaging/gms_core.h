// GroupCore: the state and work of one joined group, shared by the group
// object that callers hold and by the group's daemon threads (a multicast
// receiver, a unicast receiver, an echo responder). The group object stops
// the core when it goes: each daemon polls an eventfd beside its socket, so
// one that is blocked in a receive ends at once, and lets the core go.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gms_clients.h"
#include "gms_digest.h"
#include "gms_servers.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/gms.h"
#include "gx/log_args.h"
#include "gx/log_limit.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/thread.h"

namespace gx::gms {

// The values a join names; two joins are the same when all of them match.
struct JoinValues {
  uint32_t multicastAddress = 0;
  uint32_t multicastPort = 0;
  uint32_t unicastPort = 0;
  uint32_t fourth = 0;
  uint32_t ownHost = 0;
  uint32_t ownPort = 0;
  bool operator==(const JoinValues&) const = default;
};

// What the module hands a group: where it logs, its threads and events.
struct GroupServices {
  GXPtr<IGXEventLog> log;
  GXPtr<IGXMsgDB> msgDB;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXContext> context;
};

// Dotted text of a host-order address.
std::string AddressText(uint32_t host);

class GroupCore : public std::enable_shared_from_this<GroupCore> {
 public:
  GroupCore(std::string name, const JoinValues& values, GroupServices services);
  ~GroupCore();
  GroupCore(const GroupCore&) = delete;
  GroupCore& operator=(const GroupCore&) = delete;

  // The set-up: settings, server table, key, send socket, daemons.
  HRESULT Setup();
  // Ends the daemons and every client; the core is used no more.
  void Stop();

  HRESULT Send(uint32_t classMask, uint32_t type, const uint8_t* payload, size_t size, const uint32_t* hosts,
               uint32_t count);
  HRESULT GetNextBuffer(uint32_t clientId, uint32_t flags, IGXBuffer** buffer, uint32_t* host, uint32_t* port,
                        uint32_t* classMask, uint32_t* type);
  // The "SERVERS" values of the group's key.
  void LoadServerDB();
  // Handles one datagram as a receiver does (public for the tests and the
  // fuzz target, which feed datagrams without a network).
  void Receive(const uint8_t* bytes, size_t size, uint32_t sourceHost);

  const std::string& Name() const { return m_name; }
  const JoinValues& Values() const { return m_values; }
  ServerTable& Servers() { return m_servers; }
  ClientTable& Clients() { return m_clients; }
  uint32_t EchoPort() const { return m_echoPort; }
  bool HasKey() const { return m_key.HasKey(); }
  // Tests: the key in use instead of the installation's.
  void UseKey(const std::vector<uint8_t>& key) { m_key.UseKey(key); }

  template <class... Args>
  void Log(unsigned long id, unsigned long severity, const Args&... args) const {
    GXLogMsg(m_services.log.get(), m_services.msgDB.get(), id, severity, 1, args...);
  }

 private:
  enum class Daemon { kMulticast, kUnicast, kEcho };
  struct DaemonStart {
    std::shared_ptr<GroupCore> core;
    Daemon kind;
    int fd;
  };
  static unsigned long DaemonProc(void* argument);

  void ReadSettings();
  void LoadKey();
  void OpenSendSocket();
  int OpenReceiveSocket(uint32_t port, uint32_t bindHost, uint32_t multicast);
  void StartDaemon(Daemon kind, int fd);
  void ReceiveLoop(int fd, bool multicast);
  void EchoLoop(int fd);
  // Waits until the socket can be read: false when the core stops.
  bool WaitReadable(int fd);
  void Learnt(uint32_t host, uint16_t port);
  void Dropped(uint32_t host, uint16_t port, const char* why);

  const std::string m_name;
  const JoinValues m_values;
  GroupServices m_services;
  GXPtr<IGXGDSKey> m_groupKey;  // <instance>\GMS\<group>
  uint32_t m_echoPort = GX_GMS_DEFAULT_ECHO_PORT;
  uint64_t m_skewMs = GX_GMS_DEFAULT_SKEW_SECONDS * 1000ull;
  Digester m_key;
  int m_sendFd = -1;
  int m_stopFd = -1;  // eventfd: readable once the core stops
  std::atomic<bool> m_stopped{false};
  ServerTable m_servers;
  ClientTable m_clients;
  std::mutex m_serversValuesMutex;
  size_t m_serversValues = 0;  // "SERVERS" values known, at most kMaxServersValues written
  GXLogLimit m_dropLimit;
};

inline constexpr size_t kMaxServersValues = 256;

}  // namespace gx::gms
