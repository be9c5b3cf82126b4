/*
 * Keeps a table of peer servers in step with the messaging group. JoinCluster fills it from the
 * group's server list, starts a receiver thread that turns announcements into AddTAS and
 * departures into DelTAS, and sets the heartbeat timer. EnumTAS and FindTAS hand out counted
 * references, so a peer in use outlives its slot. They share one static Cluster: listLock guards
 * the slots, groupLock the group pointer, and the leaving flag, which ShutGlobal sets first, stops
 * later additions.
 */
#include "tas_cluster.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

struct Cluster {
  RankedLock listLock;  // TASListLock: the slots
  GXTAS* slots[kPeerSlots] = {};
  std::mutex groupLock;  // the group pointer, which the heartbeat reads
  GXPtr<IGXGMSGroup> group;
  uint32_t token = 0;
  bool registered = false;
  std::atomic<bool> leaving{false};  // set first in ShutGlobal: the table takes nothing more
  std::thread receiver;
  GXPtr<IGXEvent> timer;
};

Cluster& State() {
  static Cluster cluster;
  return cluster;
}

// Returns a counted copy, so the caller can use the group without holding groupLock, and
// ShutGlobal may reset the shared pointer meanwhile.
GXPtr<IGXGMSGroup> Group() {
  std::lock_guard<std::mutex> hold(State().groupLock);
  return State().group;
}

void Announce(uint32_t type) {
  const uint8_t payload = 0;
  if (GXPtr<IGXGMSGroup> group = Group()) group->Send(kClusterSendMask, type, &payload, 1, nullptr, 0);
}

// The walk of the group's servers ends here at the latest.
constexpr size_t kMaxGroupServers = 4096;

bool IsSelf(uint32_t host, uint32_t port) {
  // This server may be listed under either of its two addresses; the port must match as well, so
  // another server on the same host still counts as a peer.
  return (host == g_tas.adminHost || host == g_tas.localHost) && port == ReadSetting(g_tas.settings.port);
}

// The heartbeat: one announcement each time the timer comes due, none once
// the group is gone.
class GXTASETC final : public IGXEventTimerCallback {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXEventTimerCallback) {
      *out = static_cast<IGXEventTimerCallback*>(this);
      AddRef();
      return GX_OK;
    }
    *out = nullptr;
    return GXE_CF_NOINTERFACE;
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute() override {
    Announce(kClusterAnnouncement);
    return GX_OK;
  }

 private:
  ~GXTASETC() = default;
  GXBasic m_ref;
};

// The receiver: announcements add or enable their sender, departures drop
// it; any other message is passed over. It ends when the group ends its
// wait (its client removed at shutdown) or receiving fails.
void RunGMSGet(GXPtr<IGXGMSGroup> group, uint32_t token) {
  Cluster& c = State();
  for (;;) {
    GXPtr<IGXBuffer> buffer;
    uint32_t host = 0, port = 0, mask = 0, type = 0;
    const HRESULT hr = group->GetNextBuffer(token, GX_GMS_WAIT, buffer.put(), &host, &port, &mask, &type);
    // Tested before hr, so that the wait ended by a shutdown is not logged as a receive failure.
    if (c.leaving) return;
    if (hr != GX_OK) {
      TasLog(MSG_TAS_CLUSTER_RECEIVE, GX_SEV_WARNING, static_cast<unsigned long>(hr));
      return;
    }
    // The top byte is the kind and the low 16 bits are the subtype: 0x07010002 gives 7 and 2, an
    // arrival, and 0x07010001 gives 7 and 1, a departure.
    if (type >> 24 != 7) continue;
    const uint32_t subtype = type & 0xFFFF;
    if (subtype != 1 && subtype != 2) continue;
    std::lock_guard<RankedLock> hold(c.listLock);
    // Tested again under the lock: ShutGlobal may have emptied the table while this thread waited
    // for it, and a peer added now would stay behind.
    if (c.leaving) return;
    if (subtype == 1)
      DelTAS(host, port);
    else
      AddTAS(host, port);
  }
}

}  // namespace

RankedLock& TASListLock() { return State().listLock; }

void AddTAS(uint32_t host, uint32_t port) {
  Cluster& c = State();
  if (host == 0 || IsSelf(host, port) || c.leaving) return;
  size_t free = kPeerSlots;
  for (size_t i = 0; i < kPeerSlots; ++i) {
    GXTAS* peer = c.slots[i];
    if (!peer) {
      // Only the first free slot is noted and the search goes on, as the same peer may sit in a
      // later slot and must not be entered twice.
      if (free == kPeerSlots) free = i;
    } else if (peer->Address() == host && peer->Port() == port) {
      peer->Enable();
      return;
    }
  }
  if (free == kPeerSlots) return;  // the table is full: ignored
  // The slot keeps the object's first reference, which is given up when the peer is dropped. If
  // memory runs out, the slot simply stays free.
  c.slots[free] = new (std::nothrow) GXTAS(host, port);
}

void DelTAS(uint32_t host, uint32_t port) {
  Cluster& c = State();
  for (GXTAS*& peer : c.slots)
    if (peer && peer->Address() == host && peer->Port() == port) {
      peer->Release();
      peer = nullptr;
    }
}

HRESULT LoadTASDB() {
  Cluster& c = State();
  std::lock_guard<RankedLock> hold(c.listLock);
  // groupLock is taken here inside listLock; code that needs both must keep this order.
  GXPtr<IGXGMSGroup> group = Group();
  if (!group || c.leaving) return GX_OK;
  // The servers present first, then the peers they no longer hold are
  // released, then the new ones added: a table full of peers that left
  // still takes the servers that are there.
  std::vector<std::pair<uint32_t, uint32_t>> present;
  uint32_t cursor = 0;
  for (size_t walked = 0; walked < kMaxGroupServers; ++walked) {
    uint32_t host = 0, port = 0;
    if (group->EnumServers(&cursor, &host, &port) != GX_OK || host == 0) break;
    if (IsSelf(host, port)) continue;
    uint32_t status = 0, heard = 0;
    // A server whose lookup fails or that is not marked available counts as absent, so its peer is
    // released below.
    if (group->LookupServer(host, port, &status, &heard) != GX_OK || !(status & GX_GMS_AVAILABLE)) continue;
    present.emplace_back(host, port);
  }
  for (GXTAS*& peer : c.slots) {
    if (!peer) continue;
    const bool listed = std::find(present.begin(), present.end(), std::pair{peer->Address(), peer->Port()}) !=
                        present.end();
    if (listed) continue;
    peer->Release();
    peer = nullptr;
  }
  for (const auto& [host, port] : present) AddTAS(host, port);
  return GX_OK;
}

HRESULT EnumTAS(GXTAS** peers, uint16_t* count, uint16_t capacity) {
  if (!peers || !count) return GXE_POINTER;
  Cluster& c = State();
  std::lock_guard<RankedLock> hold(c.listLock);
  // *count is read as well as written: with 3 on entry and a capacity of 5, at most two peers are
  // added, at peers[3] and peers[4].
  for (size_t i = 0; i < kPeerSlots && *count < capacity; ++i) {
    GXTAS* peer = c.slots[i];
    // IsAlive may make the connection here; a peer it cannot reach is disabled and left out.
    if (!peer || !peer->IsAlive()) continue;
    peer->AddRef();
    peers[(*count)++] = peer;
  }
  return GX_OK;
}

GXTAS* FindTAS(uint32_t address, uint32_t port) {
  Cluster& c = State();
  std::lock_guard<RankedLock> hold(c.listLock);
  for (GXTAS* peer : c.slots)
    if (peer && peer->IsTESMember(address, port)) {
      // The reference is taken under the lock, before a departure can empty the slot and release
      // the table's own.
      peer->AddRef();
      return peer;
    }
  return nullptr;
}

std::vector<PeerState> ListPeers() {
  Cluster& c = State();
  std::lock_guard<RankedLock> hold(c.listLock);
  std::vector<PeerState> peers;
  for (GXTAS* peer : c.slots)
    if (peer) peers.push_back({peer->Address(), peer->Port(), peer->Disabled()});
  return peers;
}

bool JoinCluster(IGXGMSGroup* joined, uint32_t heartbeatMinutes) {
  Cluster& c = State();
  if (!joined) return false;
  {
    std::lock_guard<RankedLock> hold(c.listLock);
    for (GXTAS*& peer : c.slots) {
      if (peer) peer->Release();
      peer = nullptr;
    }
  }
  // Must be cleared before LoadTASDB, which adds nothing while it is set.
  c.leaving = false;
  GXPtr<IGXGMSGroup> group = GXPtr<IGXGMSGroup>::Share(joined);
  {
    std::lock_guard<std::mutex> hold(c.groupLock);
    c.group = group;
  }
  // Needs c.group stored already, as it fetches the group through Group().
  LoadTASDB();
  c.registered = false;
  // A failed registration costs only the receiver: the announcement and the heartbeat below still
  // go out, and the join still succeeds.
  if (HRESULT hr = group->RegisterClient(kClusterReceiveMask, &c.token); hr != GX_OK) {
    TasLog(MSG_TAS_CLUSTER_REGISTER, GX_SEV_ERROR, kClusterGroup, static_cast<unsigned long>(hr));
  } else {
    c.registered = true;
  }
  Announce(kClusterAnnouncement);
  if (c.registered) {
    try {
      // The thread holds its own group reference and token. Assigning over a thread that is still
      // joinable ends the program, so ShutGlobal must come before a second join.
      c.receiver = std::thread([group, token = c.token] { RunGMSGet(group, token); });
    } catch (const std::system_error&) {
      TasLog(MSG_TAS_CLUSTER_RECEIVER, GX_SEV_ERROR);
    }
  }
  if (heartbeatMinutes == 0) return true;
  GXPtr<IGXEventMgr> events;
  GXTASETC* callback = new (std::nothrow) GXTASETC;
  if (!callback) {
    TasLog(MSG_TAS_NO_MEMORY, GX_SEV_ERROR, 4ul);
    return true;
  }
  auto held = GXPtr<IGXEventTimerCallback>::Adopt(callback);
  // Minutes become seconds, capped where 32 bits would overflow: 10 gives 600, 71582788 gives
  // 4294967280, and anything above gives 0xFFFFFFFF.
  const unsigned long seconds = heartbeatMinutes > 0xFFFFFFFFul / 60 ? 0xFFFFFFFFul : heartbeatMinutes * 60ul;
  if (GXContextGetObject(g_tas.context.get(), "IID_IGXEventMgr", IID_IGXEventMgr, events.put_void()) != GX_OK ||
      !events || events->CreateTimer(GX_TIMER_PERIODIC, seconds, held.get(), c.timer.put()) != GX_OK || !c.timer) {
    c.timer.reset();
    TasLog(MSG_TAS_CLUSTER_TIMER, GX_SEV_ERROR);
  }
  return true;
}

void ShutGlobal() {
  Cluster& c = State();
  c.leaving = true;
  {
    std::lock_guard<RankedLock> hold(c.listLock);
    for (GXTAS*& peer : c.slots) {
      if (peer) peer->Release();
      peer = nullptr;
    }
  }
  GXPtr<IGXGMSGroup> group = Group();
  if (group) {
    // Sent before the group pointer is reset, since Announce does nothing without it.
    Announce(kClusterDeparture);
    // Ends the receiver's wait: it returns without touching the table.
    if (c.registered) group->RemoveClient(kClusterReceiveMask, c.token);
    c.registered = false;
    std::lock_guard<std::mutex> hold(c.groupLock);
    c.group.reset();
  }
  // Joined with no lock held, because the receiver may still need listLock before it sees the
  // leaving flag and returns.
  if (c.receiver.joinable()) c.receiver.join();
  // A heartbeat that comes due before this finds no group and sends nothing.
  if (c.timer) {
    if (GXPtr<IGXEventTimer> timer = c.timer.as<IGXEventTimer>(IID_IGXEventTimer)) timer->Cancel();
    c.timer.reset();
  }
}

}  // namespace gx::tas
