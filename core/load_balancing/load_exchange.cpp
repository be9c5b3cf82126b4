// The exchange of figures between servers: this server's load to the whole
// group, each component's figures to the group or to the servers listed
// for it (kind 5 over engine connections), and what arrives from the
// others (the group's queue, the protocol face).
//
// A server or component message names its sender (GXHost, GXPort); it is
// taken only when that host is the one that sent it: the datagram's source
// for group messages, the proven engine of the connection for kind 5.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "gx/conn.h"
#include "gx/connmgr.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "load_balancer.h"

namespace {

// Limit on the servers one component's figures are sent to directly; servers later in the
// component's order are left out.
constexpr size_t kMaxTargets = 256;

void SetU32(IGXValList* list, const char* name, uint32_t value) {
  GXVALUE v{};
  v.ulVal = value;
  GXSetValList(list, name, GXVT_UI4, v);
}
void SetU16(IGXValList* list, const char* name, uint16_t value) {
  GXVALUE v{};
  v.uiVal = value;
  GXSetValList(list, name, GXVT_UI2, v);
}

// The list's marshalled form in a new buffer of that size.
GXPtr<IGXBuffer> Marshalled(IGXValList* list) {
  // The size is asked for first, so the buffer is allocated to fit before the list is written into
  // it. A failure at any step gives an empty pointer, which the callers must test.
  GXPtr<IGXMarshal> marshal;
  unsigned long size = 0;
  if (list->QueryInterface(IID_IGXMarshal, marshal.put_void()) != GX_OK || marshal->MarshalSize(&size) != GX_OK)
    return {};
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(size) != GX_OK || marshal->Marshal(buffer->GetAddress(), size) != GX_OK) return {};
  return buffer;
}

// Gives an empty string when the id cannot be formatted, so it can go straight into a log call.
std::string IdText(const GUID& id) {
  char text[GX_GUID_STRING_SIZE];
  return GXGUIDToString(&id, text, sizeof text) == GX_OK ? std::string(text) : std::string();
}

// A component's figures, copied while its record is held.
struct AgentFigures {
  GUID classId{};
  bool cached = false;
  uint32_t avgTime = 0, maxTime = 0, hits = 0, enabled = 0;
  // When this is set, targets stays empty and the report goes to the whole group.
  bool toGroup = false;
  std::vector<std::pair<uint32_t, uint16_t>> targets;
  // Tells a component with no servers listed at all from one whose servers were all passed over;
  // the two are logged differently.
  bool noEntries = false;
};

}  // namespace

// ------------------------------------------------------------ protocol face

HRESULT GXLoadBP::QueryInterface(const GUID& iid, void** out) { return m_owner->QueryInterface(iid, out); }
// The protocol face has no count of its own. A reference to it is a reference to the balancer,
// which therefore lives as long as a connection holds either.
unsigned long GXLoadBP::AddRef() { return m_owner->AddRef(); }
unsigned long GXLoadBP::Release() { return m_owner->Release(); }

HRESULT GXLoadBP::OnRecvBuffer(IGXConn* connection, unsigned long, unsigned long type, unsigned long,
                               IGXBuffer* buffer, unsigned long) {
  // The sender as the connection proved it; a connection that cannot tell
  // (a tool, no engine) names no server.
  unsigned long host = 0;
  unsigned short port = 0;
  if (!connection || connection->GetPeerEngine(&host, &port) != GX_OK) host = 0;
  return m_owner->OnReceived(buffer, static_cast<uint32_t>(type), static_cast<uint32_t>(host));
}

HRESULT GXLoadB::OnRecvBuffer(IGXBuffer* buffer, uint32_t type) { return OnReceived(buffer, type, 0); }

HRESULT GXLoadB::OnReceived(IGXBuffer* buffer, uint32_t type, uint32_t senderHost) {
  // The same switch that stops the daemon's tick: with maxHops at 0 a message is dropped and still
  // reported as handled.
  if (m_settings.maxHops.load() == 0) return GX_OK;
  return ProcessExternalLoadMsg(buffer, type, senderHost);
}

// ------------------------------------------------------------------ sending

HRESULT GXLoadB::SendInfo(const uint32_t* hosts, uint32_t count, IGXValList* list, uint32_t type) {
  // Adds this server's host and port to the caller's list, marshals it and sends it through the
  // group. Without a group or an own record there is nobody to send to or to name, and the call
  // succeeds without sending. Null hosts with a count of 0 address the whole group.
  GXPtr<IGXGMSGroup> group = Group();
  const GXLoadBServerDB* own = m_own;
  if (!group || !own) return GX_OK;
  SetU32(list, GX_LOADB_HOST, own->host);
  SetU16(list, GX_LOADB_PORT, own->port);
  GXPtr<IGXBuffer> buffer = Marshalled(list);
  // The sender's keys come out again before the buffer is tested, so the caller gets its list back
  // unchanged on failure too.
  list->RemoveVal(GX_LOADB_HOST);
  list->RemoveVal(GX_LOADB_PORT);
  if (!buffer) return GXE_CF_FAIL;
  return group->SendBuffer(GXLOADB_GROUP_CLASS, type, buffer.get(), hosts, count);
}

HRESULT GXLoadB::SendHostInfo() {
  const GXLoadBServerDB* own = m_own;
  if (!own) return GX_OK;
  if (m_log.Switch(GXLOADB_LOG_SERVERS)) m_log.Write(GXMSG_LOADB_HOSTSENT, GX_SEV_INFO);
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_CF_FAIL;
  const GXLoadFigures f = own->Figures();
  SetU32(list.get(), GX_LOADB_CPUFREE, f.cpuFree);
  SetU32(list.get(), GX_LOADB_MEMTHRASH, f.memPaging);
  SetU32(list.get(), GX_LOADB_DISKOPS, f.diskOps);
  SetU32(list.get(), GX_LOADB_EXECREQS, f.execReqs);
  // Only the low bit of the state, the in-service flag, goes out to the others.
  SetU32(list.get(), GX_LOADB_ENABLE, own->state & 1);
  return SendInfo(nullptr, 0, list.get(), GXLOADB_MSG_SERVER);
}

HRESULT GXLoadB::BroadcastServerInfo() {
  const GXLoadBServerDB* own = m_own;
  if (!own) return GX_OK;
  const GXLoadFigures now = own->Figures();
  {
    std::lock_guard<std::mutex> hold(m_daemonMutex);
    // The comparison is with what was last sent, not with the last tick, so slow drift adds up
    // until it counts. With the default weights and the other figures unchanged, a cpuFree of 50
    // falling to 46 gives 0 and is held back, while 45 gives -35 and is sent.
    const int64_t diff = GXLoadDiff(now, m_lastSent, m_settings.weights);
    // A difference of up to 10 either way is not worth a message: at the default weights a change
    // in execReqs alone reaches only 5. The first broadcast goes out whatever the difference.
    if (diff >= -10 && diff <= 10 && m_serverInfoSent) return GX_OK;
    m_lastSent = now;
  }
  m_serverInfoSent = true;
  return SendHostInfo();
}

HRESULT GXLoadB::BroadcastAgentInfo() {
  const GXLoadBServerDB* own = m_own;
  if (!own) return GX_OK;
  const bool everywhere = m_settings.mcastAppStats != 0;
  std::vector<AgentFigures> work;
  // Copied under the records' locks; sent after, with no lock held.
  m_agents.ForEach([&](const GXLoadBAgentDB& record) {
    RAVovevData* local = record.Local();
    // A component without a local record has no figures of this server to report.
    if (!local) return;
    AgentFigures f;
    f.classId = record.classId;
    f.cached = local->cached;
    f.avgTime = local->avgTime;
    f.maxTime = local->maxTime;
    f.hits = local->hits;
    f.enabled = local->server->state & 1;
    // Components of kind RAVOVEV_ANY go to the whole group, as do all others when mcastAppStats is
    // set. The rest go only to the servers in their own order.
    f.toGroup = record.kind == RAVOVEV_ANY || everywhere;
    if (!f.toGroup) {
      const std::vector<GXLoadBServerDB*> servers = record.Order();
      f.noEntries = servers.empty();
      for (GXLoadBServerDB* s : servers) {
        // This server, servers out of service and anything beyond the limit are passed over.
        if (s == own || !s->Available() || f.targets.size() >= kMaxTargets) continue;
        const std::pair<uint32_t, uint16_t> target{s->host, s->port};
        // A server may be listed more than once for a component; it gets one message per round.
        if (std::find(f.targets.begin(), f.targets.end(), target) == f.targets.end()) f.targets.push_back(target);
      }
    }
    // If memory runs out here, this component is left out of the round and the walk over the
    // others goes on.
    try {
      work.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
    }
  });
  size_t sent = 0;
  for (const AgentFigures& f : work) {
    if (f.noEntries) {
      m_log.Write(GXMSG_LOADB_NOENTRIES, GX_SEV_WARNING, IdText(f.classId));
      continue;
    }
    // This test must come before the send: SendAgentInfo takes an empty target list to mean the
    // whole group, so a component with no reachable server would otherwise be announced to
    // everyone.
    if (!f.toGroup && f.targets.empty()) {
      if (m_log.Switch(GXLOADB_LOG_COMPONENTS)) m_log.Write(GXMSG_LOADB_NOTARGET, GX_SEV_WARNING, IdText(f.classId));
      continue;
    }
    std::vector<uint32_t> hosts;
    std::vector<uint16_t> ports;
    // Hosts and ports become two parallel arrays, in which the same index names one server. For a
    // group report both stay empty.
    for (const auto& [h, p] : f.targets) hosts.push_back(h), ports.push_back(p);
    GXLoadBAgentReport report{f.cached, f.avgTime, f.maxTime, f.hits, f.enabled};
    if (SendAgentInfo(hosts.data(), ports.data(), static_cast<uint32_t>(hosts.size()), f.classId, report) == GX_OK)
      ++sent;
  }
  if (sent && m_log.Switch(GXLOADB_LOG_COMPONENTS)) m_log.Write(GXMSG_LOADB_AGENTSSENT, GX_SEV_INFO, sent);
  return GX_OK;
}

// Builds one component message and sends it either through the group, when no hosts are given, or
// over a connection to each listed server. hosts and ports must both hold count entries.
HRESULT GXLoadB::SendAgentInfo(const uint32_t* hosts, const uint16_t* ports, uint32_t count, const GUID& classId,
                               const GXLoadBAgentReport& figures) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_NOTAVAILABLE;
  GXVALUE v{};
  // Variant booleans use -1 for true, with all bits set, rather than 1.
  v.boolVal = figures.cached ? -1 : 0;
  GXSetValList(list.get(), GX_LOADB_CACHED, GXVT_BOOL, v);
  SetU32(list.get(), GX_LOADB_AVGTIME, figures.avgTime);
  SetU32(list.get(), GX_LOADB_MAXTIME, figures.maxTime);
  SetU32(list.get(), GX_LOADB_HITS, figures.hits);
  SetU32(list.get(), GX_LOADB_ENABLE, figures.enabled);
  // The value takes a pointer to a non-const GUID, hence the local copy, which must live until the
  // list has been given it.
  GUID id = classId;
  GXVALUE idValue{};
  idValue.pguidVal = &id;
  GXSetValList(list.get(), GX_LOADB_CLASSID, GXVT_CLSID, idValue);
  if (!hosts || count == 0) return SendInfo(nullptr, 0, list.get(), GXLOADB_MSG_COMPONENT);

  const GXLoadBServerDB* own = m_own;
  GXPtr<IGXConnMgr> connections = m_connMgr.Get();
  if (!own || !connections) return GXE_NOTAVAILABLE;
  // The direct path does not go through SendInfo, so it has to name the sender itself; a receiver
  // ignores component figures without a host and port.
  SetU32(list.get(), GX_LOADB_HOST, own->host);
  SetU16(list.get(), GX_LOADB_PORT, own->port);
  GXPtr<IGXBuffer> buffer = Marshalled(list.get());
  if (!buffer) return GXE_CF_FAIL;
  // One marshalled buffer serves every target. The loop runs from the last index to the first, so
  // a count of 3 visits 2, 1, 0, and the test before the decrement ends it without a wrap.
  for (uint32_t i = count; i-- > 0;) {
    GXPtr<IGXConn> conn;
    unsigned short made = 0;
    HRESULT hr = connections->MakeConn(hosts[i], ports[i], conn.put(), &made);
    if (hr == GX_OK && conn) hr = conn->SendBuffer(0xBABE, GXLOADB_MSG_COMPONENT, 0, buffer.get(), 0);
    // A server that cannot be connected to or sent to is marked out of service, and the loop goes
    // on to the next. BroadcastAgentInfo then passes it over as long as it is not available.
    if (hr != GX_OK || !conn) TakeOutOfService(hosts[i], ports[i]);
  }
  return GX_OK;
}

// Marks the record instead of removing it, so pointers to it held elsewhere stay valid. A server
// that is not in the table is ignored; no record is made for it.
void GXLoadB::TakeOutOfService(uint32_t host, uint16_t port) {
  m_servers.Edit([&](GXLoadBServerTable::Editor& e) {
    if (GXLoadBServerDB* r = e.Find(host, port)) {
      r->state = 0;
      r->announced = false;
    }
    return 0;
  });
}

// ---------------------------------------------------------------- receiving

HRESULT GXLoadB::PullMessages() {
  GXPtr<IGXGMSGroup> group = Group();
  if (!group) return GX_OK;
  uint32_t client;
  {
    std::lock_guard<std::mutex> hold(m_groupMutex);
    client = m_clientId;
  }
  for (;;) {
    GXPtr<IGXBuffer> buffer;
    uint32_t host = 0, port = 0, mask = 0, type = 0;
    // The call does not wait, so the loop ends as soon as the group has nothing more for this
    // client and the daemon's tick is not held up.
    if (group->GetNextBuffer(client, GX_GMS_NOWAIT, buffer.put(), &host, &port, &mask, &type) != GX_OK) break;
    // The result is not looked at: one message that cannot be read must not keep those behind it
    // from being handled.
    ProcessExternalLoadMsg(buffer.get(), type, host);
  }
  return GX_OK;
}

HRESULT GXLoadB::DequeAgentInfo() {
  if (m_queue.Size() == 0) return GX_OK;
  // The list is made before the queue is emptied, so if that fails the records stay queued for a
  // later tick.
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    m_log.Write(GXMSG_LOADB_NOQUEUELIST, GX_SEV_WARNING, "DequeAgentInfo");
    return GXE_CF_FAIL;
  }
  const GXLoadBServerDB* own = m_own;
  for (const RAVovevDataQ& r : m_queue.TakeAll()) {
    GXVALUE v{};
    v.boolVal = r.cached ? -1 : 0;
    GXSetValList(list.get(), GX_LOADB_CACHED, GXVT_BOOL, v);
    SetU32(list.get(), GX_LOADB_EXECTIME, r.execTime);
    // Host 0 in a queued record stands for this server and is replaced by its real host and port.
    const bool here = r.host == 0 && own;
    SetU32(list.get(), GX_LOADB_HOST, here ? own->host : r.host);
    SetU16(list.get(), GX_LOADB_PORT, here ? own->port : r.port);
    GUID id = r.classId;
    AddAgentInfo(&id, list.get());
    // The same list is used for the next record, so this record's keys are removed first.
    for (const char* key : {GX_LOADB_CACHED, GX_LOADB_EXECTIME, GX_LOADB_HOST, GX_LOADB_PORT}) list->RemoveVal(key);
  }
  return GX_OK;
}

HRESULT GXLoadB::ProcessExternalLoadMsg(IGXBuffer* buffer, uint32_t type, uint32_t senderHost) {
  if (!buffer || !buffer->GetAddress() || buffer->GetSize() == 0) return GXE_CF_FAIL;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXMarshal> marshal;
  if (!list || list->QueryInterface(IID_IGXMarshal, marshal.put_void()) != GX_OK ||
      marshal->Unmarshal(buffer->GetAddress(), buffer->GetSize()) != GX_OK)
    return GXE_CF_FAIL;
  // The top byte of the type is the kind and the low 16 bits are the subtype; bits 16 to 23 are
  // ignored. 0x05000002 gives kind 5, subtype 2: a component's figures.
  const uint32_t kind = type >> 24, subtype = type & 0xFFFF;
  int32_t host = 0, port = 0;
  const bool named = GXGetValListInt(list.get(), GX_LOADB_HOST, &host) == GX_OK &&
                     GXGetValListInt(list.get(), GX_LOADB_PORT, &port) == GX_OK;
  // The list hands the host over as a signed number, so one with its top bit set arrives negative;
  // the cast brings back the same 32 bits.
  const uint32_t h = static_cast<uint32_t>(host);
  const uint16_t p = static_cast<uint16_t>(port);
  if (kind == 5 && (subtype == 1 || subtype == 2)) {
    // Only the server itself speaks for its figures.
    if (!named || (senderHost && h != senderHost)) return GX_OK;
    const GXLoadBServerDB* own = m_own;
    if (subtype == 1) {
      // A message naming this server is dropped, so that an echo of its own broadcast does not
      // overwrite what it measured itself.
      if (own && own->Is(h, p)) return GX_OK;
      return m_settings.serverFigures ? AddServerInfo(h, p, list.get()) : GX_OK;
    }
    GUID id{};
    if (GXGetValListGUID(list.get(), GX_LOADB_CLASSID, &id) != GX_OK) return GX_OK;
    if (own && own->Is(h, p)) return GX_OK;
    // What a peer may report of a component: its figures, never how the
    // component is spread or which entry is this server's own.
    for (const char* key : {GX_LOADB_GLOBAL, GX_LOADB_FIRST, GX_LOADB_STICKY, GX_LOADB_IMPLTYPE}) list->RemoveVal(key);
    // Either switch is enough for component figures, while server figures above need
    // serverFigures.
    if (!(m_settings.serverFigures || m_settings.componentFigures)) return GX_OK;
    return AddAgentInfo(&id, list.get());
  }
  if (kind == 7 && subtype == 1 && named) {
    if (m_log.Switch(GXLOADB_LOG_SERVERS)) m_log.Write(GXMSG_LOADB_LEAVING, GX_SEV_INFO, static_cast<long>(h), p);
    TakeOutOfService(h, p);
  }
  return GX_OK;
}
