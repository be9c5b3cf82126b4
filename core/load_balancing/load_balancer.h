// GXLoadB: the load balancer of one engine ("IID_IGXLoadB"). It keeps the
// servers of the cluster with their load (server_table.h), the components
// with their entries best first (agent_table.h) and the execution reports
// the request path queues (report_queue.h), and chooses where a request
// runs.
//
// Its daemon (load_daemon.cpp), on the event manager's timer thread,
// measures this server (perf_counters.h, load_measure.cpp) and exchanges
// the figures with the other servers (load_exchange.cpp): over the group
// "TES" of the server instance (class 4) and, for components listed on
// some servers only, as kind-5 messages over engine connections, which the
// protocol manager hands to its protocol face (IGXProt).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "agent_table.h"
#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/eventmgr.h"
#include "gx/connmgr.h"
#include "gx/gds.h"
#include "gx/gms.h"
#include "gx/holder.h"
#include "gx/protmgr.h"
#include "gx/loadb.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "loadb_log.h"
#include "loadb_settings.h"
#include "perf_counters.h"
#include "report_queue.h"
#include "server_table.h"

class GXLoadB;

// The protocol face for message kind 5: its count is the balancer's.
class GXLoadBP final : public IGXProt {
 public:
  explicit GXLoadBP(GXLoadB* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type, unsigned long requestKey,
                       IGXBuffer* buffer, unsigned long reserved) override;

 private:
  GXLoadB* m_owner;
};

// The message types of the exchange.
inline constexpr uint32_t GXLOADB_MSG_SERVER = 0x05010001;
inline constexpr uint32_t GXLOADB_MSG_COMPONENT = 0x05010002;
inline constexpr uint32_t GXLOADB_MSG_LEAVING = 0x07010001;
inline constexpr uint32_t GXLOADB_GROUP_CLASS = 4;

// A component's figures as this server sends them.
struct GXLoadBAgentReport {
  bool cached = false;
  uint32_t avgTime = 0, maxTime = 0, hits = 0;
  uint32_t enabled = 0;  // state bit 0 of the entry's server
};

class GXLoadB final : public IGXLoadB {
 public:
  GXLoadB();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetServerToExecOn(GUID* classId, IGXObject* request, unsigned long* host, unsigned short* port,
                            char* remote, unsigned long* avg, unsigned long* max) override;
  HRESULT AddAgentInfo(GUID* classId, IGXObject* report) override;
  HRESULT AddServerInfo(unsigned long host, unsigned short port, IGXObject* report) override;
  HRESULT EnqueAgentInfo(GUID* classId, char cached, unsigned long executionMs, unsigned long host,
                         unsigned short port) override;
  HRESULT Initialize() override;
  HRESULT GetLastUpdateTime(unsigned long* out) override;

  // The services the context hands over (each setter keeps a counted
  // reference and releases the one it replaces).
  HRESULT SetEventLog(IGXObject* o) { return m_log.SetEventLog(o); }
  HRESULT GetEventLog(IGXObject** out) { return m_log.GetEventLog(out); }
  HRESULT SetEventMgr(IGXObject* o) { return m_eventMgr.Set(o); }
  HRESULT GetEventMgr(IGXObject** out) { return m_eventMgr.GetObject(out); }
  HRESULT SetConnMgr(IGXObject* o) { return m_connMgr.Set(o); }
  HRESULT GetConnMgr(IGXObject** out) { return m_connMgr.GetObject(out); }

  // Handed over by the module before ConstructorInit. The context is
  // counted; the module lets it go at its last Uninit.
  void SetContext(IGXContext* context);
  void UseMsgDB(IGXMsgDB* db) { m_log.UseDB(db); }
  void SetConfiguration(IGXModuleGDS* gds);

  // The second construction step: this server's own record, then
  // Initialize.
  HRESULT ConstructorInit();
  // The own record for the main engine's address and port, the only record
  // of the table (state 1, CPU free time 100).
  HRESULT InitThisServer();
  // The component table from the class definitions (ClassDef, ClassImp).
  HRESULT LoadAgentDB();

  // Set while the daemon's timer is registered: only then are execution
  // reports queued.
  void SetDaemonRegistered(bool on) { m_daemonRegistered = on; }
  // The administration's "now" commands.
  HRESULT UpdateLoadNow() { return UpdateLoad(); }
  HRESULT BroadcastServerInfoNow() { return BroadcastServerInfo(); }
  HRESULT BroadcastAgentInfoNow() { return BroadcastAgentInfo(); }

  // --- the daemon (load_daemon.cpp) ---
  // The group of the server instance (null: none), and this balancer's
  // client in it (class 4).
  void SetGroup(IGXGMSGroup* group);
  GXPtr<IGXGMSGroup> Group() const;
  // One tick: pull the group's messages, fold the queued reports, then the
  // seven countdowns.
  void Daemon();
  // Registers the daemon's timer (Initialize, with an event manager),
  // replacing the one before; the countdowns start at their intervals.
  HRESULT StartDaemon();
  // Stops the daemon's timer (the last Uninit; the destructor).
  void StopDaemon();
  // The server table from the group's (LoadServerDB).
  HRESULT LoadServerDB();

  // --- this server's figures (load_measure.cpp) ---
  HRESULT UpdateLoad();
  // The requests the request manager holds now (statistic 50).
  HRESULT CollectExecReqs();
  GXLoadBPerfCntr& Counter(GXLoadBCounterKind kind);
  // Where the kernel's statistics are read (tests).
  void SetStatsRoot(const std::string& root);

  // --- the exchange (load_exchange.cpp) ---
  HRESULT BroadcastServerInfo();
  HRESULT SendHostInfo();
  // Sends the list (GXHost and GXPort of this server added) to the group,
  // or to the hosts when given.
  HRESULT SendInfo(const uint32_t* hosts, uint32_t count, IGXValList* list, uint32_t type);
  HRESULT BroadcastAgentInfo();
  HRESULT SendAgentInfo(const uint32_t* hosts, const uint16_t* ports, uint32_t count, const GUID& classId,
                        const GXLoadBAgentReport& figures);
  HRESULT PullMessages();
  HRESULT DequeAgentInfo();
  // A message of another server (type 0x05010001, 0x05010002 or
  // 0x07010001). `senderHost` is the host that sent it (the datagram's
  // source, the connection's proven engine; 0: unknown): a server or
  // component message naming another host is not taken. 0x80240011 when
  // the bytes are not a marshalled value list.
  HRESULT ProcessExternalLoadMsg(IGXBuffer* buffer, uint32_t type, uint32_t senderHost);
  // A message from the protocol face: nothing while the balancer is inactive.
  HRESULT OnRecvBuffer(IGXBuffer* buffer, uint32_t type);
  HRESULT OnReceived(IGXBuffer* buffer, uint32_t type, uint32_t senderHost);

  GXLoadBSettings& Settings() { return m_settings; }
  GXLoadBLog& Log() { return m_log; }
  GXLoadBServerTable& Servers() { return m_servers; }
  GXLoadBAgentTable& Agents() { return m_agents; }
  GXLoadBReportQueue& Queue() { return m_queue; }
  GXLoadBServerDB* OwnServer() const { return m_own; }
  GXPtr<IGXContext> Context() const;
  bool ServerInfoSent() const { return m_serverInfoSent; }
  void SetServerInfoSent(bool on) { m_serverInfoSent = on; }

 private:
  ~GXLoadB();
  // Reads the report's keys into `report`; the record's sticky and
  // implementation values when present.
  HRESULT ReadReport(const GUID& id, IGXValList* list, uint32_t host, uint16_t port, GXLoadBAgentDB& record,
                     GXLoadBReport* report);
  void Announce(GXLoadBServerDB* server);
  // A server that cannot be reached or that leaves: out of service until
  // its next report.
  void TakeOutOfService(uint32_t host, uint16_t port);
  // Puts each of the server's component entries where its load now places it.
  void ReinsertEntries(GXLoadBServerDB* server);
  // The countdown of one duty: true when it is due (and it starts again).
  static bool Due(uint32_t& countdown, uint32_t interval, uint32_t daemon);
  GXPtr<IGXAdmin> RequestMgrAdmin();
  // AddAgentInfo's folding, also while the balancer is disabled (the
  // component lists are loaded whatever the switches say).
  HRESULT AddAgentReport(const GUID& classId, IGXValList* list);
  bool FollowSticky(IGXValList* list, uint32_t implType, uint32_t hops, uint32_t* host, uint16_t* port);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXLoadBSettings m_settings;
  GXLoadBLog m_log;
  GXLoadBServerTable m_servers{m_settings.weights, m_log};
  GXLoadBAgentTable m_agents;
  GXLoadBReportQueue m_queue;
  GXLoadBServerDB* m_own = nullptr;
  std::atomic<bool> m_serverInfoSent{false};
  std::atomic<bool> m_daemonRegistered{false};
  std::atomic<uint32_t> m_lastUpdate{0};
  std::mutex m_initMutex;  // one Initialize at a time
  std::string m_statsRoot = "/proc";  // LOADB\ProcDirectory, under m_initMutex

  // The daemon's state (under m_daemonMutex): the countdowns, in seconds,
  // and the figures last broadcast.
  std::mutex m_daemonMutex;
  struct Countdowns {
    uint32_t disk = 0, cpu = 0, mem = 0, exec = 0, update = 0, servBroadcast = 0, agentBroadcast = 0;
  } m_countdowns;
  GXLoadFigures m_lastSent;
  std::atomic<uint32_t> m_execReqs{0};
  GXLoadBPerfCntr m_cpu{GXLoadBCounterKind::kCpu, m_log};
  GXLoadBPerfCntr m_disk{GXLoadBCounterKind::kDisk, m_log};
  GXLoadBPerfCntr m_mem{GXLoadBCounterKind::kMemory, m_log};
  mutable std::mutex m_groupMutex;
  GXPtr<IGXGMSGroup> m_group;
  uint32_t m_clientId = 0;
  std::mutex m_timerMutex;
  GXPtr<IGXEvent> m_timer;           // its handle (an IGXEventTimer)
  GXPtr<IGXObject> m_timerCallback;  // GXLoadBETC, told when the balancer stops
  std::mutex m_reqAdminMutex;
  GXPtr<IGXAdmin> m_reqAdmin;        // the request manager's, found on first use
  GXLoadBP m_prot{this};

  mutable std::mutex m_contextMutex;
  GXPtr<IGXContext> m_context;
  GXPtr<IGXModuleGDS> m_gds;

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXServiceSlot<IGXConnMgr> m_connMgr{IID_IGXConnMgr, m_serviceMutex};
  GXHolder<GXLoadB, IGXEventLogClient, &GXLoadB::SetEventLog, &GXLoadB::GetEventLog, GX_CFDLL_CODES> m_elc{this};
  GXHolder<GXLoadB, IGXEventMgrClient, &GXLoadB::SetEventMgr, &GXLoadB::GetEventMgr, GX_CFDLL_CODES> m_emc{this};
  GXHolder<GXLoadB, IGXConnMgrClient, &GXLoadB::SetConnMgr, &GXLoadB::GetConnMgr, GX_CFDLL_CODES> m_cc{this};
  GXAdmin* m_admin = nullptr;  // GXLoadBAdmin, "LoadB Basic"
};
