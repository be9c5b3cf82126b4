// GXLoadB: the load balancer of one engine ("IID_IGXLoadB"). It keeps the
// servers of the cluster with their load (server_table.h), the components
// with their entries best first (agent_table.h) and the execution reports
// the request path queues (report_queue.h), and chooses where a request
// runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "agent_table.h"
#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/eventmgr.h"
#include "gx/connmgr.h"
#include "gx/gds.h"
#include "gx/holder.h"
#include "gx/loadb.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "loadb_log.h"
#include "loadb_settings.h"
#include "report_queue.h"
#include "server_table.h"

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
  // The administration's "now" commands; the daemon's exchange does them.
  HRESULT UpdateLoadNow() { return GX_OK; }
  HRESULT BroadcastServerInfoNow() { return GX_OK; }
  HRESULT BroadcastAgentInfoNow() { return GX_OK; }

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
