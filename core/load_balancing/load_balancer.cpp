/*
 * Chooses the server a request runs on and folds the reports about servers and components that the
 * choice rests on. Initialize reloads both tables and starts the daemon, with choices switched off
 * meanwhile by a hop limit of 0. GetServerToExecOn draws a server from the component's record,
 * lets a sticky value in the request override it, and counts hops in the request so that
 * forwarding ends. AddServerInfo and AddAgentInfo update the tables directly, while EnqueAgentInfo
 * only queues. Where the two locks nest, a server's lock is taken before a record's.
 */
#include "load_balancer.h"

#include <charconv>
#include <ctime>
#include <new>

#include "gx/binder.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "loadb_admin.h"

namespace {

// The returned pointer is borrowed: the holder has the reference and must outlive its use. Null
// when the object is null or offers no value list.
IGXValList* ListOf(IGXObject* object, GXPtr<IGXValList>* holder) {
  if (!object || object->QueryInterface(IID_IGXValList, holder->put_void()) != GX_OK) return nullptr;
  return holder->get();
}

// An integer value, or `def` when absent; *present tells which.
uint32_t Number(IGXValList* list, const char* name, bool* present = nullptr, uint32_t def = 0) {
  int32_t value = 0;
  const bool found = GXGetValListInt(list, name, &value) == GX_OK;
  if (present) *present = found;
  // The cast keeps the bits, so values from 2^31 up, which arrive as negative integers, come back
  // whole: -1 gives 4294967295.
  return found ? static_cast<uint32_t>(value) : def;
}

void SetU32(IGXValList* list, const char* name, uint32_t value) {
  GXVALUE v{};
  v.ulVal = value;
  GXSetValList(list, name, GXVT_UI4, v);
}

std::string IdText(const GUID& id) {
  char text[GX_GUID_STRING_SIZE];
  return GXGUIDToString(&id, text, sizeof text) == GX_OK ? std::string(text) : std::string();
}

// The first 12 hex digits of a sticky value: host and port, masked.
bool ReadStickyValue(const char* text, uint32_t* host, uint16_t* port) {
  if (!text) return false;
  const std::string_view value(text);
  if (value.size() < 12) return false;
  uint32_t h = 0;
  uint16_t p = 0;
  auto hex = [](std::string_view digits, auto* out) {
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *out, 16);
    // from_chars stops at the first character that is no hex digit and still reports success;
    // comparing the end refuses "12G4", which would otherwise read as 0x12.
    return ec == std::errc() && end == digits.data() + digits.size();
  };
  // Both parts must parse before either output is written. Characters after the twelfth are
  // ignored.
  if (!hex(value.substr(0, 8), &h) || !hex(value.substr(8, 4), &p)) return false;
  *host = h ^ GX_STICKY_HOST_MASK;
  *port = static_cast<uint16_t>(p ^ GX_STICKY_PORT_MASK);
  return true;
}

// Null for other types, which makes FollowSticky leave the drawn server in place.
const char* StickyKey(uint32_t implType) {
  if (implType == 1000) return GX_REQ_JST;
  if (implType == 2000 || implType == 3000) return GX_REQ_CST;
  return nullptr;
}

}  // namespace

GXLoadB::GXLoadB() {
  m_admin = GXMakeLoadBAdmin(this);
  if (m_admin) m_admin->SetOwnerCount(&m_ref);
}

GXLoadB::~GXLoadB() {
  // The timer is stopped first, while the members its tick uses still exist.
  StopDaemon();
  if (m_admin) {
    m_admin->DetachOwner();
    m_admin->Release();
  }
  m_elc.Detach();
  m_emc.Detach();
  m_cc.Detach();
}

HRESULT GXLoadB::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  // IUnknown resolves to the same face each time, as COM identity requires; the log, event,
  // connection and protocol interfaces are separate member objects.
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXLoadB) found = static_cast<IGXLoadB*>(this);
  else if (iid == IID_IGXAdmin && m_admin) found = m_admin;
  else if (iid == IID_IGXEventLogClient) found = &m_elc;
  else if (iid == IID_IGXEventMgrClient) found = &m_emc;
  else if (iid == IID_IGXConnMgrClient) found = &m_cc;
  else if (iid == IID_IGXProt) found = &m_prot;
  if (!found) return GXE_CF_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

void GXLoadB::SetContext(IGXContext* context) {
  // Both old and gds are declared before the lock and so destroyed after it: the replaced
  // references are dropped with the mutex free, and code run by that release can call Context()
  // without a deadlock.
  GXPtr<IGXContext> old = GXPtr<IGXContext>::Share(context);
  GXPtr<IGXModuleGDS> gds;
  std::lock_guard<std::mutex> hold(m_contextMutex);
  std::swap(old, m_context);
  if (!context) std::swap(gds, m_gds);  // let go with the context
}

void GXLoadB::SetConfiguration(IGXModuleGDS* gds) {
  GXPtr<IGXModuleGDS> old = GXPtr<IGXModuleGDS>::Share(gds);
  std::lock_guard<std::mutex> hold(m_contextMutex);
  std::swap(old, m_gds);
}

GXPtr<IGXContext> GXLoadB::Context() const {
  // The copy made under the lock is counted, so a caller's context stays alive when SetContext
  // replaces it meanwhile.
  std::lock_guard<std::mutex> hold(m_contextMutex);
  return m_context;
}

HRESULT GXLoadB::ConstructorInit() {
  // A failure here does not stop the start: m_own stays null, and GetServerToExecOn then marks
  // each server it picks as remote.
  InitThisServer();
  return Initialize();
}

HRESULT GXLoadB::InitThisServer() {
  const uint32_t host = GXGetMainEngineHost();
  const uint16_t port = static_cast<uint16_t>(GXGetMainEnginePort());
  GXLoadBServerDB* own = m_servers.Edit([&](GXLoadBServerTable::Editor& e) {
    GXLoadBServerDB* r = e.FindOrCreate(host, port);
    if (r) {
      r->state = 1;
      r->cpuFree = 100;
    }
    return r;
  });
  if (!own) {
    m_log.Write(GXMSG_LOADB_NOSERVERMEM, GX_SEV_WARNING, "InitThisServer");
    return GXE_CF_FAIL;
  }
  m_own = own;
  return GX_OK;
}

HRESULT GXLoadB::Initialize() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_initMutex);
  // With a limit of 0, GetServerToExecOn returns early and EnqueAgentInfo queues nothing, so no
  // new choice is made from half-loaded tables; the real limit is set only after both loads.
  m_settings.maxHops = 0;
  m_settings.ReadFactors(context.get(), m_log);
  const GXSettingRow& procRow = kLoadBSettings[kLoadBProcDirectory];
  std::string proc = procRow.defaultText;
  GXGDSCurrentHierGetText(context.get(), procRow.path, procRow.name, &proc);
  if (proc != m_statsRoot) {
    m_statsRoot = proc;
    SetStatsRoot(proc);
  }
  LoadServerDB();  // failures do not stop Initialize
  LoadAgentDB();
  m_lastUpdate = static_cast<uint32_t>(std::time(nullptr));
  m_settings.maxHops = m_settings.agentMaxHop.load();
  m_settings.ReadSwitches(context.get());
  StartDaemon();
  return GX_OK;
}

HRESULT GXLoadB::GetLastUpdateTime(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_lastUpdate;
  return GX_OK;
}

// ---------------------------------------------------------------- choice

bool GXLoadB::FollowSticky(IGXValList* list, uint32_t implType, uint32_t hops, uint32_t* host, uint16_t* port) {
  const char* key = StickyKey(implType);
  const char* value = nullptr;
  if (!key || GXGetValListString(list, key, &value) != GX_OK) return false;
  uint32_t stickyHost = 0;
  uint16_t stickyPort = 0;
  if (!ReadStickyValue(value, &stickyHost, &stickyPort)) return false;
  // A value naming a server that is not in the table changes nothing: the drawn server stands.
  GXLoadBServerDB* server = m_servers.Find(stickyHost, stickyPort);
  if (!server) return false;
  if (hops > 0 && server != m_own) {
    // The request has hopped already: it is not sent on after its client's
    // server, and the hop count stays (resetting it would let two servers
    // hand the request back and forth without end).
    list->RemoveVal(key);
    return false;
  }
  if (!server->Available()) return false;  // a server out of service keeps no client
  *host = server->host;
  *port = server->port;
  return true;
}

// *host and *port work both ways: on entry they name a server that failed (both 0: none), on
// return the chosen one. GX_OK with *remote 0 and both left as they came means that no choice was
// made: balancing is off, the request forbids it, or the component is unknown.
HRESULT GXLoadB::GetServerToExecOn(GUID* classId, IGXObject* request, unsigned long* host, unsigned short* port,
                                   char* remote, unsigned long* avg, unsigned long* max) {
  if (!classId || !host || !port || !remote || !avg || !max) return GXE_CF_POINTER;
  *remote = 0;
  *avg = *max = 0;
  const uint32_t maxHops = m_settings.maxHops.load(std::memory_order_relaxed);
  if (!m_settings.enabled.load(std::memory_order_relaxed) || maxHops == 0 ||
      !(m_settings.serverFigures.load(std::memory_order_relaxed) ||
        m_settings.componentFigures.load(std::memory_order_relaxed)))
    return GX_OK;
  GXPtr<IGXValList> holder;
  IGXValList* list = ListOf(request, &holder);
  if (list) {
    uint16_t type = 0;
    GXVALUE v{};
    // The key's presence is enough; its value is not looked at.
    if (GXGetValList(list, GX_LOADB_NOLB, &type, &v) == GX_OK) return GX_OK;
  }

  bool known = false;
  // The choice is copied out, so the bucket is held shared only for the draw and the request's
  // value list is handled without it.
  const GXLoadBChoice choice = m_agents.Read(*classId, [&](GXLoadBAgentDB* record) {
    if (!record) return GXLoadBChoice{};
    known = true;
    return record->GetBestServerToExecOn(static_cast<uint32_t>(*host), *port);
  });
  uint32_t hops = 0;
  if (known) {
    if (!choice.best) {
      m_log.Write(GXMSG_LOADB_NOSERVER, GX_SEV_WARNING, IdText(*classId));
      return GXE_CF_FAIL;
    }
    uint32_t toHost = choice.best->host;
    uint16_t toPort = choice.best->port;
    uint32_t toAvg = choice.avgTime, toMax = choice.maxTime;
    if (list) hops = Number(list, GX_LOADB_HOPS);
    if (list && choice.sticky) {
      uint16_t type = 0;
      GXVALUE v{};
      // A value already in the request is left as it came, whatever it is.
      if (GXGetValList(list, GX_REQ_STICKY, &type, &v) != GX_OK) SetU32(list, GX_REQ_STICKY, 1);
      FollowSticky(list, choice.implType, hops, &toHost, &toPort);
    }
    const GXLoadBServerDB* own = m_own;
    // With a limit of 3, a request that has made 2 hops may go on and leaves with 3; one with 3
    // runs here, if this server has an entry of its own; one with 4 fails. A request without a
    // value list counts as 0 hops and never reaches the limit.
    if (hops >= maxHops) {
      if (!choice.hasLocal || !own) return GXE_CF_FAIL;
      *host = own->host;
      *port = own->port;
      *remote = 0;
      *avg = choice.localAvg;
      *max = choice.localMax;
      return hops == maxHops ? GX_OK : GXE_CF_FAIL;
    }
    *host = toHost;
    *port = toPort;
    *avg = toAvg;
    *max = toMax;
    // Only a move to another server costs a hop; when the request stays here, the count is written
    // back unchanged.
    if (!own || !own->Is(toHost, toPort)) {
      ++hops;
      *remote = 1;
    }
    if (list) SetU32(list, GX_LOADB_HOPS, hops);
  }
  if (m_log.Switch(GXLOADB_LOG_CHOICE))
    m_log.Write(GXMSG_LOADB_CHOICE, GX_SEV_INFO, IdText(*classId), static_cast<long>(*host), *port, hops);
  return GX_OK;
}

// --------------------------------------------------------------- reports

void GXLoadB::Announce(GXLoadBServerDB* server) {
  // The old value is false for a server that is new or was taken out of service, since
  // GetBestServerToExecOn clears the flag. Only then is this server's info marked as unsent;
  // repeated reports leave the mark alone.
  if (!server->announced.exchange(true)) m_serverInfoSent = false;
  server->state = 1;
}

HRESULT GXLoadB::AddServerInfo(unsigned long host, unsigned short port, IGXObject* report) {
  if (!m_settings.enabled) return GX_OK;
  GXPtr<IGXValList> holder;
  IGXValList* list = ListOf(report, &holder);
  if (!list) {
    m_log.Write(GXMSG_LOADB_NOTALIST, GX_SEV_WARNING, "AddServerInfo");
    return GXE_CF_NOINTERFACE;
  }
  GXLoadFigures figures;
  figures.execReqs = Number(list, GX_LOADB_EXECREQS);
  figures.cpuFree = Number(list, GX_LOADB_CPUFREE);
  figures.diskOps = Number(list, GX_LOADB_DISKOPS);
  figures.memPaging = Number(list, GX_LOADB_MEMTHRASH);
  if (m_log.Switch(GXLOADB_LOG_SERVERS))
    m_log.Write(GXMSG_LOADB_SERVERFIGURES, GX_SEV_INFO, static_cast<long>(host), port, figures.execReqs,
                figures.cpuFree, figures.diskOps, figures.memPaging);
  const uint32_t h = static_cast<uint32_t>(host);
  // The change in load as GXLoadDiff weighs it. Up to 10 either way leaves the component entries
  // where they are; 11 moves them.
  int64_t diff = 0;
  GXLoadBServerDB* stored = m_servers.Edit([&](GXLoadBServerTable::Editor& e) {
    GXLoadBServerDB* server = e.FindOrCreate(h, port);
    if (!server) return server;
    // Taken out of the list before its figures change, so that InsertInList places it by the new
    // ones.
    e.Unlink(server);
    Announce(server);
    // Has to come before StoreFigures, or the new figures would be compared with themselves.
    diff = GXLoadDiff(server->Figures(), figures, m_settings.weights);
    server->StoreFigures(figures);
    e.InsertInList(server);
    return server;
  });
  if (!stored) {
    m_log.Write(GXMSG_LOADB_NOSERVERMEM, GX_SEV_WARNING, "AddServerInfo");
    return GXE_CF_FAIL;
  }
  // The server's place in each of its components changes with its load as
  // well: a server that runs none of this server's components never sends
  // component figures here, so its entries would keep their first order.
  if (diff < -10 || diff > 10) ReinsertEntries(stored);
  return GX_OK;
}

void GXLoadB::ReinsertEntries(GXLoadBServerDB* server) {
  // The server's lock, then each component's: the order every path that
  // holds both takes.
  std::lock_guard<std::mutex> hold(server->lock);
  // Each entry's record stays alive during the walk, because DetachEntries needs this server's
  // lock before the record can be deleted. Reinsert takes the record's lock itself.
  for (RAVovevData* entry : server->entries) entry->agent->Reinsert(entry, m_settings.weights, m_log);
}

HRESULT GXLoadB::ReadReport(const GUID& id, IGXValList* list, uint32_t host, uint16_t port, GXLoadBAgentDB& record,
                            GXLoadBReport* report) {
  report->now = static_cast<int32_t>(std::time(nullptr));
  int32_t cached = 0;
  const HRESULT cachedResult = GXGetValListInt(list, GX_LOADB_CACHED, &cached);
  report->cached = cachedResult == GX_OK && cached != 0;
  report->avgTime = Number(list, GX_LOADB_AVGTIME);
  report->maxTime = Number(list, GX_LOADB_MAXTIME);
  bool present = false;
  // Presence decides, not the value: an explicit 0 is stored, while an absent key keeps what the
  // record has. The same holds for the implementation type.
  if (uint32_t sticky = Number(list, GX_LOADB_STICKY, &present); present) record.sticky = sticky;
  if (uint32_t type = Number(list, GX_LOADB_IMPLTYPE, &present); present) record.implType = type;
  const uint32_t execTime = Number(list, GX_LOADB_EXECTIME, &present);
  if (present) {
    report->single = true;
    // One run is its own average and maximum; AddInfo folds it into the entry's running figures.
    report->avgTime = report->maxTime = execTime;
    if (m_log.Switch(GXLOADB_LOG_COMPONENTS))
      m_log.Write(GXMSG_LOADB_EXECREPORT, GX_SEV_INFO, IdText(id), report->cached ? 1 : 0, execTime);
  }
  const uint32_t hits = Number(list, GX_LOADB_HITS, &present);
  if (present) {
    // Statistics; with an execution time as well, that time stands as the maximum.
    report->single = false;
    report->statistics = true;
    report->hits = hits;
    // Read again because the execution time overwrote it. With average 40, maximum 90, execution
    // time 70 and 5 hits, the report ends as 5 hits, average 40, maximum 70.
    report->avgTime = Number(list, GX_LOADB_AVGTIME);
    if (m_log.Switch(GXLOADB_LOG_COMPONENTS))
      m_log.Write(GXMSG_LOADB_STATSREPORT, GX_SEV_INFO, IdText(id), static_cast<long>(host), port,
                  report->cached ? 1 : 0, report->avgTime, report->maxTime, hits);
  }
  report->first = Number(list, GX_LOADB_FIRST) == 1;
  // AddAgentReport returns this code only after folding the report, so a report without the cached
  // key still counts although its sender gets a failure code.
  return cachedResult;
}

HRESULT GXLoadB::AddAgentInfo(GUID* classId, IGXObject* report) {
  if (!m_settings.enabled) return GX_OK;
  if (!classId) return GXE_CF_POINTER;
  GXPtr<IGXValList> holder;
  IGXValList* list = ListOf(report, &holder);
  if (!list) {
    m_log.Write(GXMSG_LOADB_NOTALIST, GX_SEV_WARNING, "AddAgentInfo");
    return GXE_CF_NOINTERFACE;
  }
  return AddAgentReport(*classId, list);
}

HRESULT GXLoadB::AddAgentReport(const GUID& classId, IGXValList* list) {
  int32_t host = 0, port = 0;
  if (HRESULT hr = GXGetValListInt(list, GX_LOADB_HOST, &host); hr != GX_OK) return hr;
  if (HRESULT hr = GXGetValListInt(list, GX_LOADB_PORT, &port); hr != GX_OK) return hr;
  const uint32_t h = static_cast<uint32_t>(host);
  const uint16_t p = static_cast<uint16_t>(port);
  bool hasKind = false;
  const uint32_t kind = Number(list, GX_LOADB_GLOBAL, &hasKind);

  // Kind 0 deletes the record and ends there. Another kind creates the record or changes the kind
  // it has. Without a kind, an existing record is updated and an unknown component is ignored.
  return m_agents.Write(classId, [&](GXLoadBAgentTable::Editor& e) -> HRESULT {
    GXLoadBAgentDB* record = e.Find();
    if (hasKind && kind == RAVOVEV_NONE && record) {
      e.Destroy();
      record = nullptr;
    }
    if (!record) {
      if (!hasKind || kind == RAVOVEV_NONE) return GX_OK;
      record = e.Create(static_cast<RAVOVEVTYPE_ENUM>(kind));
      if (!record) {
        m_log.Write(GXMSG_LOADB_NOAGENTMEM, GX_SEV_WARNING, "AddAgentInfo");
        return GX_OK;
      }
    } else if (hasKind) {
      record->kind = kind;
    }
    GXLoadBServerDB* server = m_servers.Edit([&](GXLoadBServerTable::Editor& s) {
      GXLoadBServerDB* r = s.FindOrCreate(h, p);
      if (r) Announce(r);
      return r;
    });
    if (!server) {
      m_log.Write(GXMSG_LOADB_NOSERVERMEM, GX_SEV_WARNING, "AddAgentInfo");
      return GXE_CF_FAIL;
    }
    GXLoadBReport folded;
    const HRESULT result = ReadReport(classId, list, h, p, *record, &folded);
    record->AddInfo(server, folded, m_settings.weights, m_log);
    return result;
  });
}

HRESULT GXLoadB::EnqueAgentInfo(GUID* classId, char cached, unsigned long executionMs, unsigned long host,
                                unsigned short port) {
  // The report is dropped, still with GX_OK, when it names no component or host or when balancing
  // is off. The last test is needed because the daemon's tick folds the queue: without a timer,
  // queued reports would just wait.
  if (!classId || !host || !m_settings.enabled.load(std::memory_order_relaxed) ||
      !m_settings.maxHops.load(std::memory_order_relaxed) ||
      !(m_settings.serverFigures.load(std::memory_order_relaxed) ||
        m_settings.componentFigures.load(std::memory_order_relaxed)) ||
      !m_daemonRegistered.load(std::memory_order_relaxed))
    return GX_OK;
  // The class id is copied into the queue, so the caller's need not outlive the call.
  m_queue.Push({*classId, cached != 0, static_cast<uint32_t>(executionMs), static_cast<uint32_t>(host), port});
  return GX_OK;
}
