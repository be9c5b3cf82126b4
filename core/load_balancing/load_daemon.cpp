// The balancer's daemon: its timer, the group it exchanges through, and one
// tick of work with its seven countdowns.
#include <mutex>
#include <new>

#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "load_balancer.h"

namespace {

// The timer's callback (GXLoadBETC). It holds no count on the balancer (the
// timer would keep it alive for ever); the balancer detaches it before it
// goes, and a detach waits for a tick that is running.
class GXLoadBETC final : public IGXEventTimerCallback {
 public:
  explicit GXLoadBETC(GXLoadB* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}},
                        GX_CFDLL_CODES);
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Execute() override {
    // The mutex stays locked for the whole tick, which is what makes Detach wait. It is not
    // recursive, so nothing that Daemon calls may lead to Detach on the same thread; that would
    // block for ever.
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_owner) m_owner->Daemon();
    return GX_OK;
  }
  void Detach() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_owner = nullptr;
  }

 private:
  ~GXLoadBETC() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  GXLoadB* m_owner;
};

}  // namespace

// The new group is registered first and swapped in only afterwards, so m_group and m_clientId
// change together under the lock. A group that refuses the registration is stored as null, and a
// null argument simply clears the current one.
void GXLoadB::SetGroup(IGXGMSGroup* group) {
  GXPtr<IGXGMSGroup> old = GXPtr<IGXGMSGroup>::Share(group);
  uint32_t client = 0;
  if (group && group->RegisterClient(GXLOADB_GROUP_CLASS, &client) != GX_OK) old.reset();
  {
    std::lock_guard<std::mutex> hold(m_groupMutex);
    std::swap(old, m_group);
    std::swap(client, m_clientId);
  }
  // After the swap, old and client hold the previous pair. The group is called with the lock
  // released, so Group() never waits for it.
  if (old) old->RemoveClient(GXLOADB_GROUP_CLASS, client);
}

// Returns a pointer of the caller's own, so a SetGroup on another thread cannot take the group
// away in the middle of a call.
GXPtr<IGXGMSGroup> GXLoadB::Group() const {
  std::lock_guard<std::mutex> hold(m_groupMutex);
  return m_group;
}

// Counts one tick off and tells whether the interval has run out. With interval 10 and daemon 4
// the countdown goes 10, 6, 2 and is due on the third tick, then restarts at the full 10; the
// overshoot is not carried over. Testing before subtracting keeps the unsigned value from
// wrapping.
bool GXLoadB::Due(uint32_t& countdown, uint32_t interval, uint32_t daemon) {
  if (countdown > daemon) {
    countdown -= daemon;
    return false;
  }
  countdown = interval;
  return true;
}

void GXLoadB::Daemon() {
  if (m_settings.maxHops.load() == 0) return;
  PullMessages();
  // Messages are pulled even with both kinds of figures off, but the countdowns then stand still.
  if (!m_settings.serverFigures && !m_settings.componentFigures) return;
  DequeAgentInfo();
  if (const uint64_t dropped = m_queue.TakeDropped())
    m_log.Write(GXMSG_LOADB_QUEUEFULL, GX_SEV_WARNING, static_cast<long>(dropped));
  const GXLoadBWeights& w = m_settings.weights;
  const uint32_t d = m_settings.daemonInterval;
  bool update, servers, agents;
  {
    std::lock_guard<std::mutex> hold(m_daemonMutex);
    Countdowns& c = m_countdowns;
    // Due must stand left of the weight test: it has to run on every tick, or a zero weight would
    // freeze the countdown.
    if (Due(c.disk, m_settings.diskInterval, d) && w.disk) m_disk.Sample(m_settings.diskInterval);
    if (Due(c.cpu, m_settings.cpuInterval, d) && w.cpu) m_cpu.Sample(m_settings.cpuInterval);
    if (Due(c.mem, m_settings.memInterval, d) && w.mem) m_mem.Sample(m_settings.memInterval);
    const bool count = Due(c.exec, m_settings.execInterval, d) && w.execReqs;
    update = Due(c.update, m_settings.loadUpdateInterval, d);
    servers = Due(c.servBroadcast, m_settings.servBroadcastInterval, d);
    agents = Due(c.agentBroadcast, m_settings.agentBroadcastInterval, d);
    if (count) CollectExecReqs();
  }
  // These run after the block because BroadcastServerInfo takes m_daemonMutex itself. The update
  // comes first, so a broadcast in the same tick carries the new figures.
  if (update) UpdateLoad();
  if (servers) BroadcastServerInfo();
  if (agents) BroadcastAgentInfo();
}

void GXLoadB::StopDaemon() {
  GXPtr<IGXEvent> timer;
  GXPtr<IGXObject> callback;
  {
    std::lock_guard<std::mutex> hold(m_timerMutex);
    std::swap(timer, m_timer);
    std::swap(callback, m_timerCallback);
  }
  m_daemonRegistered = false;
  // Detaching before the cancel means that a tick which still fires finds no owner. It happens
  // outside m_timerMutex, as it may wait for a running tick. The cast relies on StartDaemon
  // storing nothing but a GXLoadBETC here.
  if (callback) static_cast<GXLoadBETC*>(static_cast<IGXEventTimerCallback*>(callback.get()))->Detach();
  if (GXPtr<IGXEventTimer> handle = timer.as<IGXEventTimer>(IID_IGXEventTimer)) handle->Cancel();
}

HRESULT GXLoadB::StartDaemon() {
  GXPtr<IGXEventMgr> events = m_eventMgr.Get();
  // Without an event manager there is no timer, and that counts as success.
  if (!events) return GX_OK;
  StopDaemon();
  auto callback = GXPtr<IGXEventTimerCallback>::Adopt(new (std::nothrow) GXLoadBETC(this));
  if (!callback) return GXE_CF_FAIL;
  {
    std::lock_guard<std::mutex> hold(m_daemonMutex);
    // The values are positional and must follow the field order of Countdowns. They are set before
    // the timer exists, so the first tick already counts down from full intervals.
    m_countdowns = {m_settings.diskInterval, m_settings.cpuInterval,           m_settings.memInterval,
                    m_settings.execInterval, m_settings.loadUpdateInterval,    m_settings.servBroadcastInterval,
                    m_settings.agentBroadcastInterval};
  }
  GXPtr<IGXEvent> timer;
  if (HRESULT hr = events->CreateTimer(GX_TIMER_PERIODIC, m_settings.daemonInterval, callback.get(), timer.put());
      hr != GX_OK)
    return hr;
  std::lock_guard<std::mutex> hold(m_timerMutex);
  m_timer = timer;
  m_timerCallback = GXPtr<IGXObject>::Share(callback.get());
  m_daemonRegistered = true;
  return GX_OK;
}

HRESULT GXLoadB::LoadServerDB() {
  GXPtr<IGXGMSGroup> group = Group();
  if (!group) return GXE_NOTAVAILABLE;
  const GXLoadBServerDB* own = m_own;
  for (uint32_t cursor = 0;;) {
    uint32_t host = 0, port = 0;
    if (group->EnumServers(&cursor, &host, &port) != GX_OK || host == 0) break;
    // This server is not entered as its own peer, whether it is listed under its own host or under
    // loopback (0x7F000001), as long as the port matches.
    if (own && (host == own->host || host == 0x7F000001) && port == own->port) continue;
    uint32_t state = 0, heard = 0;
    if (group->LookupServer(host, port, &state, &heard) != GX_OK) continue;
    const bool made = m_servers.Edit([&](GXLoadBServerTable::Editor& e) {
      // A record that already exists keeps its state; only a new one takes the low bit of the
      // group's state, so 3 gives 1 and 2 gives 0.
      if (e.Find(host, static_cast<uint16_t>(port))) return true;
      GXLoadBServerDB* r = e.Create(host, static_cast<uint16_t>(port));
      if (r) r->state = static_cast<uint16_t>(state & 1);
      return r != nullptr;
    });
    // Running out of memory ends the load, but the records made so far stay in the table.
    if (!made) {
      m_log.Write(GXMSG_LOADB_NOSERVERMEM, GX_SEV_WARNING, "InitServerDB");
      return GXE_CF_FAIL;
    }
  }
  return GX_OK;
}
