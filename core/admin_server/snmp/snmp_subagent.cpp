#include "snmp_subagent.h"

#include <cstdio>
#include <cstring>

#include "bas_mib.h"
#include "stored_secret.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

GXSnmpSubAgent* pSnmpSubAgent = nullptr;
RankedLock gEngMtx;

namespace {

// Reports waiting for the subagent's thread at most (a burst of engine
// starts is far below it).
constexpr size_t kMaxReports = 4096;
// The wait of one poll: how long a report waits at most for the thread.
constexpr int kPollMs = 20;

bool Debug() { return ReadSetting(g_tas.settings.snmpDebug) == 1 || ReadSetting(g_tas.settings.snmpLog) == 1; }

void KitLog(const char* line) { TasLog(MSG_TAS_SNMP_KIT, GX_SEV_WARNING, line ? line : ""); }

}  // namespace

// ---- records

Engine* BasTes::FindEngineByPort(uint32_t enginePort) {
  auto it = engines.find(enginePort);
  return it == engines.end() ? nullptr : &it->second;
}

Engine* BasTes::FindEngineById(int32_t number) {
  for (auto& [p, row] : engines)
    if (row.number == number) return &row;
  return nullptr;
}

Engine* BasTes::FindMainEngine() {
  Engine* found = nullptr;
  for (auto& [p, row] : engines)
    if (row.type == 0 && row.status != kEngHidden && (!found || row.order < found->order)) found = &row;
  return found;
}

Engine* BasTes::FindFirstNonMainEngine() {
  Engine* found = nullptr;
  for (auto& [p, row] : engines)
    if (row.type != 0 && row.type != -1 && row.status != kEngHidden && (!found || row.order < found->order))
      found = &row;
  return found;
}

Engine* BasTes::AddEngine(const Engine& row) { return &engines.try_emplace(row.port, row).first->second; }

void BasTes::DropEngine(int32_t number) {
  for (auto it = engines.begin(); it != engines.end(); ++it)
    if (it->second.number == number) {
      engines.erase(it);
      return;
    }
}

size_t BasTes::HiddenRows() const {
  size_t n = 0;
  for (const auto& [p, row] : engines) n += row.status == kEngHidden;
  return n;
}

TrapEntry* TrapEngineList::FindEngine(uint32_t host, uint32_t tesPort, uint32_t engPort) {
  for (TrapEntry& e : m_entries)
    if (e.host == host && e.tesPort == tesPort && e.engPort == engPort) return &e;
  return nullptr;
}

void TrapEngineList::AddEngine(uint32_t host, uint32_t tesPort, uint32_t engPort) {
  if (Debug()) std::fprintf(stderr, "AddEngine %u, %u, %u\n", host, tesPort, engPort);
  if (!FindEngine(host, tesPort, engPort)) m_entries.push_back({host, tesPort, engPort, 0});
}

TrapEntry* TrapEngineList::GetTrap() {
  TrapEntry* e = FindEngine(current.host, current.tesPort, current.engPort);
  if (e) e->state = current.state;
  return e;
}

BasTes* GXSnmpSubAgent::FindTes(uint32_t port) {
  auto it = m_instances.find(port);
  return it == m_instances.end() ? nullptr : &it->second;
}

BasTes* GXSnmpSubAgent::FindTesAfter(uint32_t port) {
  auto it = m_instances.upper_bound(port);
  return it == m_instances.end() ? nullptr : &it->second;
}

BasTes* GXSnmpSubAgent::GetFirstTes() { return m_instances.empty() ? nullptr : &m_instances.begin()->second; }

Engine* GXSnmpSubAgent::FindEngineByPort(uint32_t tesPort, uint32_t engPort) {
  BasTes* tes = FindTes(tesPort);
  return tes ? tes->FindEngineByPort(engPort) : nullptr;
}

Engine* GXSnmpSubAgent::FindEngineById(uint32_t tesPort, int32_t number) {
  BasTes* tes = FindTes(tesPort);
  return tes ? tes->FindEngineById(number) : nullptr;
}

// ---- the session

GXSnmpSubAgent::GXSnmpSubAgent() = default;

GXSnmpSubAgent::~GXSnmpSubAgent() { Stop(); }

HRESULT GXSnmpSubAgent::Init() {
  std::lock_guard<RankedLock> hold(gEngMtx);
  if (m_session) return GX_OK;
  const TasSettings& s = g_tas.settings;
  // The password is kept enciphered; its clear text lives only here, for
  // the Open, and is never logged.
  char password[gx::conn::kStoredSecretArea] = {};
  if (!s.smuxPassword.empty() && tavodecipherstring(s.smuxPassword.c_str(), password, sizeof password) != GX_OK) {
    TasLog(MSG_TAS_SNMP_PASSWORD, GX_SEV_ERROR);
    return GXE_TAS_REFUSED;
  }
  mgmt_set_log(KitLog);
  m_session = mgmt_init_env(nullptr, s.smuxIdentity.c_str(), "BAS Admin", password, 0,
                            static_cast<int>(ReadSetting(g_tas.settings.smuxPort)));
  explicit_bzero(password, sizeof password);
  if (!m_session) {
    TasLog(MSG_TAS_SNMP_NO_MASTER, GX_SEV_WARNING);
    return GXE_TAS_REFUSED;
  }
  // The groups first, then the rows of what exists, on every session.
  struct Registration {
    const mgmt_group& group;
    void* context;
    unsigned long failure;
  };
  const Registration registrations[] = {
      {BasScalarGroup(), this, MSG_TAS_SNMP_GROUP},
      {TesGroup(), this, MSG_TAS_SNMP_TES_ROW},
      {EngineGroup(), this, MSG_TAS_SNMP_ENGINE_GROUP},
      {StatusTrapGroup(), &m_traps, MSG_TAS_SNMP_GROUP},
  };
  for (const Registration& r : registrations)
    if (!mgmt_new_instance(m_session, &r.group, r.context)) {
      TasLog(r.failure, GX_SEV_WARNING);
      EndSession();
      return GXE_TAS_REFUSED;
    }
  m_connected = true;
  ++m_sessions;
  TasLog(MSG_TAS_SNMP_CONNECTED, GX_SEV_INFO, s.smuxIdentity);
  if (Debug()) std::fprintf(stderr, "tas> SNMP: Connected to master agent\n");
  {
    // What was reported before this session is in what InitSnmpMib finds.
    std::lock_guard<std::mutex> queue(m_queueLock);
    m_queue.clear();
  }
  InitSnmpMib();
  return GX_OK;
}

void GXSnmpSubAgent::EndSession() {
  m_connected = false;
  if (m_session) mgmt_term_env(m_session);
  m_session = nullptr;
}

HRESULT GXSnmpSubAgent::Startup() {
  std::lock_guard<std::mutex> hold(m_threadLock);
  if (m_thread.joinable()) return GX_OK;  // one thread, so one poller, at a time
  // Without a session and without retries there is nothing to do.
  if (!m_connected && ReadSetting(g_tas.settings.snmpConnectInterval) == 0) return GX_OK;
  m_stop = false;
  try {
    m_thread = std::thread(ConnectionDaemon, this);
  } catch (const std::system_error& e) {
    TasLog(MSG_TAS_SNMP_POLLING, GX_SEV_ERROR);
    return GXE_TAS_REFUSED;
  }
  return GX_OK;
}

void GXSnmpSubAgent::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_stop = true;
    m_wake.notify_all();
  }
  if (m_thread.joinable()) m_thread.join();
  JoinAside();
  std::lock_guard<RankedLock> hold(gEngMtx);
  EndSession();
  std::lock_guard<std::mutex> queue(m_queueLock);
  m_queue.clear();
}

void GXSnmpSubAgent::TrapShutdown() {
  std::lock_guard<RankedLock> hold(gEngMtx);
  if (!m_connected || !m_session) return;
  ApplyReports();
  for (auto& [tesPort, tes] : m_instances)
    for (auto& [enginePort, row] : tes.engines)
      if (row.engine && row.status != kEngHidden) Trap(row.engine->Address(), tesPort, enginePort, 1);
}

void GXSnmpSubAgent::RunAside(std::function<void()> work) {
  std::lock_guard<std::mutex> hold(m_asideLock);
  for (auto it = m_aside.begin(); it != m_aside.end();)
    if (it->done->load()) {
      it->thread.join();
      it = m_aside.erase(it);
    } else {
      ++it;
    }
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    m_aside.push_back({std::thread([work = std::move(work), done] {
                         work();
                         done->store(true);
                       }),
                       done});
  } catch (const std::system_error&) {
    TasLog(MSG_TAS_SNMP_POLLING, GX_SEV_ERROR);
  }
}

void GXSnmpSubAgent::JoinAside() {
  std::vector<Aside> threads;
  {
    std::lock_guard<std::mutex> hold(m_asideLock);
    threads.swap(m_aside);
  }
  for (Aside& a : threads) a.thread.join();
}

void GXSnmpSubAgent::Forget() {
  std::lock_guard<RankedLock> hold(gEngMtx);
  m_instances.clear();
  m_traps = TrapEngineList();
}

bool GXSnmpSubAgent::Pause(uint32_t seconds) {
  std::unique_lock<std::mutex> hold(m_threadLock);
  m_wake.wait_for(hold, std::chrono::seconds(seconds), [&] { return m_stop; });
  return !m_stop;
}

void GXSnmpSubAgent::ConnectionDaemon(GXSnmpSubAgent* self) {
  for (;;) {
    if (!self->m_connected) {
      // Every SnmpConnectInterval until a session opens; 0: no retries.
      const uint32_t interval = ReadSetting(g_tas.settings.snmpConnectInterval);
      if (interval == 0 || !self->Pause(interval)) return;
      if (self->Init() != GX_OK) continue;
    }
    StartPolling(self);
    std::lock_guard<std::mutex> hold(self->m_threadLock);
    if (self->m_stop) return;
  }
}

void GXSnmpSubAgent::StartPolling(GXSnmpSubAgent* self) {
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(self->m_threadLock);
      if (self->m_stop) return;
    }
    int served;
    {
      // Each request's dispatch, like each registration and trap, under
      // gEngMtx.
      std::lock_guard<RankedLock> hold(gEngMtx);
      self->ApplyReports();
      served = mgmt_poll(self->m_session, kPollMs);
      if (served < 0) {
        TasLog(MSG_TAS_SNMP_ENDED, GX_SEV_WARNING);
        self->EndSession();
        return;
      }
    }
    std::this_thread::yield();
  }
}

// ---- reports of the rest of the server

void GXSnmpSubAgent::Queue(Report report) {
  if (!m_connected) return;  // a new session registers what exists then
  std::lock_guard<std::mutex> hold(m_queueLock);
  if (m_queue.size() >= kMaxReports) {
    if (!m_queueFullLogged) TasLog(MSG_TAS_SNMP_QUEUE_FULL, GX_SEV_WARNING, static_cast<unsigned long>(kMaxReports));
    m_queueFullLogged = true;
    return;
  }
  m_queue.push_back(std::move(report));
}

HRESULT GXSnmpSubAgent::CreateTes(GXTES* instance) {
  if (!instance) return GXE_POINTER;
  Queue({Report::kTes, GXPtr<GXTES>::Share(instance), {}});
  return GX_OK;
}

HRESULT GXSnmpSubAgent::CreateEngine(GXEng* engine) {
  if (!engine) return GXE_POINTER;
  Queue({Report::kEngine, {}, GXPtr<GXEng>::Share(engine)});
  return GX_OK;
}

HRESULT GXSnmpSubAgent::ShutdownEngine(uint32_t host, uint32_t tesPort, uint32_t engPort) {
  Queue({Report::kShutdown, {}, {}, host, tesPort, engPort, 1});
  return GX_OK;
}

HRESULT GXSnmpSubAgent::SendStatusTrap(uint32_t host, uint32_t tesPort, uint32_t engPort, uint32_t state) {
  Queue({Report::kTrap, {}, {}, host, tesPort, engPort, state});
  return GX_OK;
}

void GXSnmpSubAgent::ApplyReports() {
  std::vector<Report> reports;
  {
    std::lock_guard<std::mutex> hold(m_queueLock);
    reports.swap(m_queue);
    m_queueFullLogged = false;
  }
  for (const Report& r : reports) switch (r.kind) {
      case Report::kTes:
        RegisterTes(r.instance.get());
        break;
      case Report::kEngine:
        RegisterEngine(r.engine.get());
        break;
      case Report::kShutdown:
        Shutdown(r.host, r.tesPort, r.engPort);
        break;
      case Report::kTrap:
        Trap(r.host, r.tesPort, r.engPort, r.state);
        break;
    }
}

void GXSnmpSubAgent::InitSnmpMib() {
  for (GXTES* instance : g_tas.instances) {
    if (!instance) continue;
    RegisterTes(instance);
    GXCmdTarget* targets[kMaxEngines] = {};
    uint16_t count = 0;
    instance->EnumEngines(targets, &count, static_cast<uint16_t>(kMaxEngines), kAllEngines);
    for (uint16_t i = 0; i < count; ++i) {
      RegisterEngine(static_cast<GXEng*>(targets[i]));
      targets[i]->Release();
    }
  }
}

void GXSnmpSubAgent::RegisterTes(GXTES* instance) {
  if (!instance) return;
  const uint32_t port = instance->MainPort();
  BasTes& tes = m_instances[port];
  tes.port = port;
  if (!tes.instance) tes.instance = GXPtr<GXTES>::Share(instance);
  if (Debug()) TasLog(MSG_TAS_SNMP_TES_REGISTERED, GX_SEV_INFO, static_cast<unsigned long>(port));
}

void GXSnmpSubAgent::RegisterEngine(GXEng* engine) {
  if (!engine) return;
  BasTes* tes = FindTes(engine->MainPort());
  if (!tes) {
    TasLog(MSG_TAS_SNMP_NO_TES, GX_SEV_WARNING, static_cast<unsigned long>(engine->MainPort()));
    return;
  }
  Engine* row = tes->FindEngineByPort(engine->Port());
  if (!row) {
    Engine made;
    made.port = engine->Port();
    row = tes->AddEngine(made);
  }
  // Found again by port: refreshed with the engine as it is now.
  row->tesPort = tes->port;
  row->number = static_cast<int32_t>(engine->Number());
  row->type = static_cast<int32_t>(engine->Type());
  row->status = engine->Enabled() ? kEngEnabled : kEngDisabled;
  row->unserved.clear();
  row->served.clear();
  row->counters.clear();
  if (row->engine.get() != engine) {
    row->engine = GXPtr<GXEng>::Share(engine);
    row->order = ++m_order;
  }
  if (Debug())
    std::fprintf(stderr, "CreateEngine: Adding engine %u, %u, %u\n", engine->Address(), tes->port, engine->Port());
  m_traps.AddEngine(engine->Address(), tes->port, engine->Port());
  Trap(engine->Address(), tes->port, engine->Port(), 0);
}

void GXSnmpSubAgent::Shutdown(uint32_t host, uint32_t tesPort, uint32_t engPort) {
  BasTes* tes = FindTes(tesPort);
  if (!tes) {
    TasLog(MSG_TAS_SNMP_NO_TES, GX_SEV_WARNING, static_cast<unsigned long>(tesPort));
    return;
  }
  if (!tes->FindEngineByPort(engPort)) {
    TasLog(MSG_TAS_SNMP_NO_ENGINE, GX_SEV_WARNING, static_cast<unsigned long>(engPort));
    return;
  }
  // A stop removes nothing: the row stays with its last status.
  Trap(host, tesPort, engPort, 1);
}

void GXSnmpSubAgent::Trap(uint32_t host, uint32_t tesPort, uint32_t engPort, uint32_t state) {
  if (!m_session) return;
  // The record, then the trap, under gEngMtx; the kit sends it only for an
  // engine of the trap list.
  m_traps.current = {host, tesPort, engPort, state};
  mgmt_trap(m_session, &StatusTrap());
}

// ---- start-up and shutdown

bool StartSnmpSubAgent() {
  if (ReadSetting(g_tas.settings.disableSnmp) == 1) return false;
  if (!pSnmpSubAgent) pSnmpSubAgent = new (std::nothrow) GXSnmpSubAgent;
  if (!pSnmpSubAgent) return false;
  pSnmpSubAgent->Init();  // a failure is logged; the thread connects later
  return true;
}

void StopSnmpSubAgent() {
  if (!pSnmpSubAgent) return;
  pSnmpSubAgent->Stop();
  pSnmpSubAgent->Forget();
}

}  // namespace gx::tas
