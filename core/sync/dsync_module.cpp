#include "dsync_module.h"

#include <arpa/inet.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "dsync_admin.h"
#include "dsync_broken.h"
#include "dsync_callbacks.h"
#include "dsync_debug.h"
#include "dsync_messages.h"
#include "dsync_monitor.h"
#include "dsync_node.h"
#include "dsync_prot.h"
#include "gx/context_functions.h"
#include "gx/debug_print.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/protmgr.h"

uint32_t DSync_Debug = 0;
uint32_t QA_Log = 0;

// The two workers, shared with their threads: the module's last Release
// closes the queues and waits here until both have left.
struct GXDSyncWorkers {
  GXDSyncModule* module = nullptr;
  std::mutex mutex;
  std::condition_variable left;
  int running = 0;
  std::vector<std::thread::id> threads;
};

namespace {

constexpr char kClustersKey[] = "SOFTWARE\\Brevanta\\Application Server\\Clusters";
constexpr auto kWorkerExitWait = std::chrono::seconds(30);

struct WorkerStart {
  std::shared_ptr<GXDSyncWorkers> workers;
  bool receive;
};

unsigned long RunWorker(void* argument) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
  GXDSyncWorkers& w = *start->workers;
  if (start->receive)
    w.module->OnRecvWorker();
  else
    w.module->TimerEvtWorker();
  std::lock_guard<std::mutex> hold(w.mutex);
  --w.running;
  w.left.notify_all();
  return 0;
}

}  // namespace

// The timer's callback: each period puts a message on the timer queue.
class GXTimeoutEntryETC final : public IGXEventTimerCallback {
 public:
  explicit GXTimeoutEntryETC(GXDSyncModule* module) : m_module(module) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXEventTimerCallback) return 0x8024000E;
    AddRef();
    *out = this;
    return GX_OK;
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute() override {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_module) m_module->TimerTick();
    return GX_OK;
  }
  void Detach() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_module = nullptr;
  }

 private:
  ~GXTimeoutEntryETC() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  GXDSyncModule* m_module;
};

GXDSyncModule::GXDSyncModule()
    : GXModuleBase(kDSyncSurface), m_broken(std::make_unique<GXDSBrokenConnTable>()), m_clocks{GXSteadyClock()} {
  m_clock.store(m_clocks.back().get());
  mutex_init(&m_clientMutex);
  UseAdmin(GXCreateDSyncAdmin(this));
}

GXDSyncModule::~GXDSyncModule() {
  if (m_prot) m_prot->Detach();
  StopReclaimWatches();
  if (m_timer) {
    static_cast<IGXEventTimer*>(m_timer.get())->Cancel();  // CreateTimer's handle is a timer
    m_timer.reset();
  }
  if (m_timerCallback) static_cast<GXTimeoutEntryETC*>(m_timerCallback.get())->Detach();
  m_timerCallback.reset();
  // The workers run on this module: close their queues and let them leave
  // before anything they use is freed.
  if (m_recvQueue) m_recvQueue->Close();
  if (m_timerQueue) m_timerQueue->Close();
  if (m_workers) {
    std::unique_lock<std::mutex> hold(m_workers->mutex);
    const std::thread::id self = std::this_thread::get_id();
    int own = 0;
    for (const std::thread::id& t : m_workers->threads) own += t == self;
    if (!m_workers->left.wait_for(hold, kWorkerExitWait, [&] { return m_workers->running <= own; }))
      std::fprintf(stderr, "gxdsync: a worker did not leave within %lld s\n",
                   static_cast<long long>(kWorkerExitWait.count()));
  }
  {
    std::vector<GXPtr<GXDSyncNode>> placed;  // released outside the mutex
    std::lock_guard<std::mutex> hold(m_timeoutMutex);
    while (GXDSyncTimeoutEntry* entry = m_expiry.TakeDue(INT64_MAX)) {
      entry->node->timeoutEntry = nullptr;
      placed.push_back(std::move(entry->node));
    }
  }
  m_root.reset();
  {
    std::lock_guard<std::mutex> hold(m_nodeTableMutex);
    m_nodeTable.resetPosition();
    std::vector<GXHashEl*> all;
    while (GXHashEl* el = m_nodeTable.getNextElement()) all.push_back(el);
    for (GXHashEl* el : all) {
      m_nodeTable.remove(el->getKey());
      static_cast<GXDSyncNode*>(el)->Release();
    }
  }
  {
    std::lock_guard<std::mutex> hold(m_opTableMutex);
    m_opTable.resetPosition();
    std::vector<GXHashEl*> all;
    while (GXHashEl* el = m_opTable.getNextElement()) all.push_back(el);
    for (GXHashEl* el : all) delete m_opTable.remove(el->getKey());
  }
  if (m_primary) m_primary->Release();
  ReleaseMembers();
  if (m_monitor && DSync_Debug_RecvQ_Monitor == m_monitor.get()) DSync_Debug_RecvQ_Monitor = nullptr;
  m_emc.Detach();
  m_tc.Detach();
  m_cc.Detach();
  mutex_destroy(&m_clientMutex);
}

IUnknown* GXDSyncModule::Face(const GUID& iid) {
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  if (iid == IID_IGXModuleThreadClient) return &m_tc;
  if (iid == IID_IGXConnMgrClient) return &m_cc;
  return nullptr;
}

HRESULT GXDSyncModule::Init(IGXObject* argument) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
  if (!context && InitCount() == 0) return GXE_NOTAVAILABLE;
  return GXModuleBase::Init(argument);
}

long GXDSyncModule::Now() const {
  return static_cast<long>(m_clock.load(std::memory_order_acquire)->WallMs() / 1000);
}

void GXDSyncModule::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_clockMutex);
  m_clocks.push_back(clock ? std::move(clock) : GXSteadyClock());
  m_clock.store(m_clocks.back().get(), std::memory_order_release);
}

void GXDSyncModule::Log(unsigned long id, unsigned long severity, const char* text) {
  GXLogMsg(EventLog().get(), MsgDB(), id, severity, 1, text ? text : "");
}

void GXDSyncModule::Log(unsigned long id, unsigned long severity, long number, const char* text) {
  GXLogMsg(EventLog().get(), MsgDB(), id, severity, 1, number, text ? text : "");
}

void GXDSyncModule::Debug(const char* format, ...) {
  if (!DSync_Debug) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  GXPrintf("%s", line);
}

// Everything of the first Init after what the module base does (the names,
// the message database, the event log).
HRESULT GXDSyncModule::Start(IGXContext* context) {
  // An Init after the last Uninit starts nothing twice: the tree, the
  // workers and the timer live until the module goes.
  if (m_setUp) {
    if (m_prot) Register(GX_DSYNCPROT_NAME, m_prot.get());
    return GX_OK;
  }
  m_setUp = true;
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  GXUseContext(Self(), context, GX_CONNMGR_NAME, &IID_IGXConnMgrClient);
  GXUseContext(Self(), context, "IID_IGXModuleThread", &IID_IGXModuleThreadClient);
  GXContextGetObject(context, "IID_IGXModuleGDS", IID_IGXModuleGDS, m_gds.put_void());
  m_moduleLock.Init(context);
  m_bundleLock.Init(context);
  m_callbacks = std::make_unique<GXDSyncCBManager>(context);

  m_workers = std::make_shared<GXDSyncWorkers>();
  m_workers->module = this;
  StartQueue(&m_recvQueue, true);
  StartQueue(&m_timerQueue, false);

  if (!m_gds) {
    Log(GXMSG_DSYNC_NO_CONFIG, GX_SEV_ERROR, "Init 1");
  } else {
    ReadConfiguration(context);
    m_monitor = std::make_unique<GXDSRecvQmonitor>(context, [this] { return Now(); });
    DSync_Debug_RecvQ_Monitor = m_monitor.get();
  }

  Debug("Init: about to AddProt\n");
  m_prot = GXPtr<GXDSyncProt>::Adopt(new (std::nothrow) GXDSyncProt(this));
  if (m_prot) {
    Register(GX_DSYNCPROT_NAME, m_prot.get());
    GXPtr<IGXProtMgr> protocols;
    unsigned long cookie = 0;
    if (GXContextGetObject(context, "IID_IGXProtMgr", IID_IGXProtMgr, protocols.put_void()) == GX_OK)
      protocols->AddProt(m_prot.get(), GXPROT_KIND_DSYNC, 0, 0, &cookie);
  }

  GXPtr<IGXConnMgr> connections = m_connMgr.Get();
  GXPtr<IGXEventMgr> events = m_eventMgr.Get();
  if (!connections) {
    Log(GXMSG_DSYNC_NO_CONNMGR, GX_SEV_ERROR, "Init 2");
  } else if (events) {
    m_timerCallback = GXPtr<IGXEventTimerCallback>::Adopt(new (std::nothrow) GXTimeoutEntryETC(this));
    if (m_timerCallback)
      events->CreateTimer(GX_TIMER_PERIODIC, m_timerInterval, m_timerCallback.get(), m_timer.put());
  }
  return GX_OK;
}

// The last Uninit: the monitor stops counting and is no longer shown; it
// goes with the module (the handler and the worker may still reach it).
void GXDSyncModule::Stop() {
  if (!m_monitor) return;
  m_monitor->Disable();
  if (DSync_Debug_RecvQ_Monitor == m_monitor.get()) DSync_Debug_RecvQ_Monitor = nullptr;
}

// Queue and worker; without a thread the queue is dropped and its messages
// are handled on the caller's thread.
void GXDSyncModule::StartQueue(std::unique_ptr<GXMsgQueue>* queue, bool receive) {
  GXPtr<IGXEventMgr> events = m_eventMgr.Get();
  GXPtr<IGXModuleThread> threads = m_threads.Get();
  if (!events || !threads) return;
  auto made = std::make_unique<GXMsgQueue>(events.get(), new GXFIFO(GXFIFO_OWNS), new GXFIFO(GXFIFO_OWNS));
  if (made->Open() != GX_OK) return;
  auto* start = new WorkerStart{m_workers, receive};
  GXPtr<IGXThread> thread;
  if (threads->CreateThread(thread.put(), &RunWorker, start) != GX_OK || !thread) {
    delete start;
    made->Close();
    return;
  }
  *queue = std::move(made);
  {
    std::lock_guard<std::mutex> hold(m_workers->mutex);
    ++m_workers->running;
  }
  if (thread->Start() != GX_OK) {
    thread->Abandon();
    delete start;
    (*queue)->Close();
    queue->reset();
    std::lock_guard<std::mutex> hold(m_workers->mutex);
    --m_workers->running;
  }
}

void GXDSyncModule::OnRecvWorker() {
  // Named for tools that tell an engine's threads apart (the share of the
  // engine's CPU its one receive worker takes).
  pthread_setname_np(pthread_self(), "gx-dsync-recv");
  {
    std::lock_guard<std::mutex> hold(m_workers->mutex);
    m_workers->threads.push_back(std::this_thread::get_id());
  }
  GXMsgQueue* queue = m_recvQueue.get();
  GXMsgReader* reader = nullptr;
  if (!queue || queue->RegisterReader(&reader) != GX_OK) return;
  for (;;) {
    GXMsg* message = nullptr;
    HRESULT hr = queue->Get(reader, &message);
    if (hr == GXE_QUEUE_CLOSED) break;
    if (hr != GX_OK || !message) continue;
    if (HandleInternal(message) || HandleRoleCheck(message)) {
      delete message;
      continue;
    }
    auto* received = static_cast<GXDSyncRecvBuf*>(message);
    if (m_monitor) m_monitor->RemMsg(received->type);
    OnRecvBuffer(received->conn.get(), received->first, received->type, received->requestId,
                 received->buffer.get(), received->last);
    delete received;
  }
  queue->UnregisterReader(reader);
}

void GXDSyncModule::TimerEvtWorker() {
  pthread_setname_np(pthread_self(), "gx-dsync-timer");
  {
    std::lock_guard<std::mutex> hold(m_workers->mutex);
    m_workers->threads.push_back(std::this_thread::get_id());
  }
  GXMsgQueue* queue = m_timerQueue.get();
  GXMsgReader* reader = nullptr;
  if (!queue || queue->RegisterReader(&reader) != GX_OK) return;
  for (;;) {
    GXMsg* message = nullptr;
    HRESULT hr = queue->Get(reader, &message);
    if (hr == GXE_QUEUE_CLOSED) break;
    if (hr != GX_OK || !message) continue;
    CheckTimeout();
    SeekOtherPrimary();
    QueueRoleCheck();
    delete message;
  }
  queue->UnregisterReader(reader);
}

void GXDSyncModule::TimerTick() {
  if (m_timerQueue) {
    auto* tick = new (std::nothrow) GXMsg();
    if (tick && m_timerQueue->Put(tick) == GX_OK) return;
    delete tick;
  }
  CheckTimeout();
}

// Steps 13-19 of the first Init: this engine's address, the cluster and its
// values. No SyncServers are registered here: a cluster starts LOCAL.
void GXDSyncModule::ReadConfiguration(IGXContext* context) {
  if (auto engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(context))) {
    std::string host;
    if (GXGDSGetKeyValueText(engine.get(), "Host", &host) == GX_OK && host.size() <= 256)
      m_ownHost = GXHostStringToINET(host.c_str());
    unsigned long port = 0;
    if (GXGDSGetKeyValueLong(engine.get(), "Port", &port) == GX_OK) m_ownPort = static_cast<uint32_t>(port);
  }
  GXPtr<IGXGDSKey> root;
  if (m_gds->GetLocalRoot(root.put()) != GX_OK || !root) return;

  m_clusterName.clear();
  if (auto instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context))) {
    GXPtr<IGXGDSKey> clusterKey;
    if (instance->GetSubKey("ClusterName", clusterKey.put()) == GX_OK && clusterKey) {
      char name[257];
      unsigned long size = sizeof name;
      if (clusterKey->EnumValues(0, name, &size, nullptr, nullptr, nullptr) == GX_OK) m_clusterName.assign(name, size);
    }
  }
  if (m_clusterName.empty()) m_mode |= GXDSYNC_MODE_LOCAL;

  // The persistent files' place: BasePath of the version key.
  std::string basePath;
  {
    GXPtr<IGXGDSKey> version;
    if (root->GetSubKey("SOFTWARE\\Brevanta\\Application Server\\4.0", version.put()) == GX_OK && version) {
      if (GXGDSGetKeyValueText(version.get(), "BasePath", &basePath) != GX_OK) {
        Debug("InitPersistentStorage: error: could not get BasePath\n");
        basePath.clear();
      }
    } else {
      Debug("SynchInit: error: could not get Version Key\n");
    }
  }
  auto initPersistence = [&](uint32_t chunk) {
    if (m_pers.Init(basePath.c_str(), m_ownHost, m_ownPort, chunk,
                    [this](unsigned long id, const std::string& text) { Log(id, GX_SEV_ERROR, text.c_str()); }) == GX_OK)
      Debug("InitPersistentStorage: IDStr=%s\n", m_pers.Base().c_str());
  };
  GXPtr<IGXGDSKey> clusters;
  if (root->GetSubKey(kClustersKey, clusters.put()) != GX_OK || !clusters) {
    initPersistence(GXDSYNC_PERS_DEFAULT_CHUNK);
    Debug("WARNING: Cluster root not found in the registry\n");
    return;
  }
  const auto& rows = kDSyncSettings;
  DSync_Debug = getDSDebugDWflag(context, rows[kDSyncRowDebug].name);
  Debug("DSyncMod Init: this=%p\n", static_cast<void*>(this));
  const GXSettingRow& timer = rows[kDSyncRowTimerInterval];
  uint32_t interval = ClusterValue(clusters.get(), timer.name, static_cast<uint32_t>(timer.defaultValue));
  // A period the timer cannot keep (0) or more than a day is not a period.
  m_timerInterval = static_cast<uint32_t>(GXSettingBounded(timer, true, interval));
  const GXSettingRow& chunk = rows[kDSyncRowPersChunk];
  initPersistence(ClusterValue(clusters.get(), chunk.name, static_cast<uint32_t>(chunk.defaultValue)));
  if (m_mode & GXDSYNC_MODE_LOCAL) {
    Debug("WARNING: Cluster not set up; Synchronizer works in LOCAL mode\n");
    return;
  }
  GXPtr<IGXGDSKey> cluster;
  if (clusters->GetSubKey(m_clusterName.c_str(), cluster.put()) == GX_OK && cluster) {
    // A value found is taken within its row's bounds (out of them: the
    // default); one not found leaves what is in use.
    auto read = [&](uint8_t index, uint32_t* into) {
      unsigned long value = 0;
      const GXSettingRow& row = rows[index];
      if (GXGDSGetKeyValueLong(cluster.get(), row.name, &value) != GX_OK) return false;
      *into = static_cast<uint32_t>(GXSettingBounded(row, true, static_cast<int64_t>(value)));
      return true;
    };
    read(kDSyncRowMaxHops, &m_maxHops);
    read(kDSyncRowMaxBackups, &m_maxBackups);
    // How long a request waits for its reply, and how long the sends to the
    // Primary retry (0: until sent, LOCAL or PRIMARY).
    read(kDSyncRowReplyTimeout, &m_replyTimeout);
    read(kDSyncRowRetryLimit, &m_retryLimit);
    // How long a peer that could not be reached is left alone before it is
    // tried again (read, never written back).
    if (read(kDSyncRowReconnectPause, &m_reconnectPause)) m_broken->SetRetryPause(std::chrono::seconds(m_reconnectPause));
    // The waits of a fail-over; not found gives the default too.
    for (auto [index, into] : {std::pair{kDSyncRowFailOverDelay, &m_failoverDelay}, std::pair{kDSyncRowPolleeWait, &m_polleeWait},
                               std::pair{kDSyncRowVoteRetry, &m_voteRetry}})
      if (!read(index, into)) *into = static_cast<uint32_t>(rows[index].defaultValue);
  }
}

// A value of the cluster's key; one found directly under Clusters moves into
// the cluster's key, and a missing one is written there with the default.
uint32_t GXDSyncModule::ClusterValue(IGXGDSKey* clusters, const char* valueName, uint32_t fallback) {
  unsigned long direct = 0;
  const bool haveDirect = GXGDSGetKeyValueLong(clusters, valueName, &direct) == GX_OK;
  if (haveDirect && direct == fallback) clusters->DeleteValue(valueName);
  if (m_clusterName.empty()) return haveDirect ? static_cast<uint32_t>(direct) : fallback;
  GXPtr<IGXGDSKey> cluster;
  if (clusters->GetSubKey(m_clusterName.c_str(), cluster.put()) != GX_OK || !cluster) return fallback;
  unsigned long value = 0;
  if (GXGDSGetKeyValueLong(cluster.get(), valueName, &value) == GX_OK) return static_cast<uint32_t>(value);
  Debug("getDSClusterRegistrationDWValue: info: %s not configured; defaulting to %u\n", valueName, fallback);
  const uint32_t written = haveDirect && direct != 0 ? static_cast<uint32_t>(direct) : fallback;
  cluster->SetValue(valueName, 4, &written, sizeof written);
  return written;
}

HRESULT GXDSyncModule::Startup() {
  {
    std::lock_guard<std::mutex> hold(m_rootMutex);
    if (m_startedUp) return GX_OK;
    m_startedUp = true;
  }
  RegisterServers();
  bool primary = false;
  bool noPrimary = false;
  m_moduleLock.Lock(1);
  primary = (m_mode & GXDSYNC_MODE_PRIMARY) != 0;
  if (!primary && !m_primary) {
    noPrimary = true;
    m_mode = GXDSYNC_MODE_LOCAL;
  }
  m_moduleLock.Unlock(1);
  if (noPrimary) {
    Log(GXMSG_DSYNC_NO_PRIMARY, GX_SEV_ERROR, "Init 1");
    if (QA_Log) GXPrintf("ConnectPrimary: no Primary, coming up in LOCAL mode\n");
  }
  if (!noPrimary) JoinCluster();
  // A member's root is the Primary's, fetched when first used.
  if (TreeLocal() || OnPrimary()) InitRootNode();
  return GX_OK;
}

void GXDSyncModule::InitRootNode() {
  auto node = GXPtr<GXDSyncNode>::Adopt(new (std::nothrow) GXDSyncNode(this, "/", nullptr, GXDSYNC_OPT_DISTRIB, Now()));
  if (!node) {
    Debug("InitRootNode: error:  Alloc of RootNode failed\n");
    return;
  }
  Debug("InitRootNode: m_pRootNode=%p\n", static_cast<void*>(node.get()));
  node->status |= GXDSYNC_STATUS_RDTOKEN;
  node->SetMembers(new GXDSyncAddr(0, 0));
  InsertNode(node.get());
}

HRESULT GXDSyncModule::GetRootNode(const char*, IGXDSyncNode** out) {
  Debug("***** GetRootNode: *****\n");
  if (!out) {
    Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncModule::GetRootNode");
    return GXE_POINTER;
  }
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_rootMutex);
  if (!m_root) {
    IGXDSyncNode* found = nullptr;
    HRESULT hr = GetNode("/", &found);
    if (hr != GX_OK) {
      Log(GXMSG_DSYNC_NO_ROOT, GX_SEV_WARNING, "GXDSyncModule::GetRootNode");
      return hr;
    }
    m_root = GXPtr<GXDSyncNode>::Adopt(static_cast<GXDSyncNode*>(found));
  }
  m_root->AddRef();
  *out = m_root.get();
  return GX_OK;
}

uint32_t GXDSyncModule::Mode() { return m_mode.load(std::memory_order_acquire); }

bool GXDSyncModule::LocalMode() { return (Mode() & GXDSYNC_MODE_LOCAL) != 0; }

void GXDSyncModule::GetPrimary(uint32_t* host, uint32_t* port) {
  m_moduleLock.Lock(0);
  const bool local = (m_mode.load() & GXDSYNC_MODE_LOCAL) != 0;
  *host = !local && m_primary ? m_primary->host : 0;
  *port = !local && m_primary ? m_primary->port : 0;
  m_moduleLock.Unlock(0);
}

bool GXDSyncModule::OnPrimary() {
  if (LocalMode()) return false;
  m_moduleLock.Lock(0);
  const bool primary = (m_mode.load() & GXDSYNC_MODE_LOCAL) == 0 && m_primary && m_primary->port == 0;
  m_moduleLock.Unlock(0);
  return primary;
}
