// PoolMonitor: the monitor thread's cycles and the library's list of
// running monitors.
#include "pool_monitor.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "pool_hash.h"
#include "pool_manager.h"

namespace {

constexpr unsigned long kRereadAfterMs = 30'000;  // settings are read again after this
constexpr int kEmptyChecks = 5;                   // a released pool ends after this many empty checks
constexpr unsigned long kCheckGapSeconds = 10;

struct RunningMonitor {
  const void* manager;
  IGXThread* thread;  // counted
};

// Kept for the life of the process, so that a monitor that ends after its
// pool and manager are gone still finds it.
struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RunningMonitor> running;
};

Registry& Monitors() {
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

namespace pool_monitors {

void Add(const void* manager, IGXThread* thread) {
  Registry& r = Monitors();
  thread->AddRef();
  std::lock_guard<std::mutex> hold(r.mutex);
  r.running.push_back({manager, thread});
}

void Remove(IGXThread* thread) {
  Registry& r = Monitors();
  {
    std::lock_guard<std::mutex> hold(r.mutex);
    auto it = std::find_if(r.running.begin(), r.running.end(), [&](const RunningMonitor& m) { return m.thread == thread; });
    if (it == r.running.end()) return;
    r.running.erase(it);
    r.changed.notify_all();
  }
  thread->Release();
}

size_t Running(const void* manager) {
  Registry& r = Monitors();
  std::lock_guard<std::mutex> hold(r.mutex);
  return std::count_if(r.running.begin(), r.running.end(), [&](const RunningMonitor& m) { return m.manager == manager; });
}

bool StopAll(const void* manager, std::chrono::milliseconds limit) {
  Registry& r = Monitors();
  std::vector<GXPtr<IGXThread>> threads;
  {
    std::lock_guard<std::mutex> hold(r.mutex);
    for (const RunningMonitor& m : r.running)
      if (m.manager == manager) threads.push_back(GXPtr<IGXThread>::Share(m.thread));
  }
  for (const GXPtr<IGXThread>& thread : threads) thread->Post(GX_POOL_WAKE_STOP);
  std::unique_lock<std::mutex> hold(r.mutex);
  return r.changed.wait_for(hold, limit, [&] {
    return std::none_of(r.running.begin(), r.running.end(), [&](const RunningMonitor& m) { return m.manager == manager; });
  });
}

}  // namespace pool_monitors

PoolMonitor::PoolMonitor(PoolHash* pool) : m_pool(pool) {}

HRESULT PoolMonitor::Start() {
  GXPtr<IGXThread> thread;
  HRESULT hr = m_pool->Threads()->CreateThread(thread.put(), &PoolMonitor::Main, this);
  if (hr != GX_OK || !thread) return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
  m_pool->AddRef();  // the thread's
  pool_monitors::Add(m_pool->Manager(), thread.get());
  hr = thread->Start();
  if (hr != GX_OK) {
    thread->Abandon();
    pool_monitors::Remove(thread.get());
    m_pool->Release();
  }
  return hr;
}

unsigned long PoolMonitor::Main(void* argument) {
  auto* monitor = static_cast<PoolMonitor*>(argument);
  PoolHash* pool = monitor->m_pool;
  GXPtr<IGXThread> self;
  pool->Threads()->GetCurrentThread(self.put());
  monitor->Run();
  // The last reference may end the pool, its monitor and the manager: only
  // the thread's own entry in the list is used after it.
  pool->Release();
  pool_monitors::Remove(self.get());
  return 0;
}

void PoolMonitor::Run() {
  m_startMs = m_pool->Clock().NowMs();
  GXPtr<IGXPoolAlgo> algorithm = GXPtr<IGXPoolAlgo>::Share(m_pool->Algorithm());
  for (;;) {
    unsigned long reason = GX_POOL_WAKE_TIMEOUT;
    // An interval of 0 would make the thread spin.
    m_pool->Threads()->Wait(std::max<unsigned long>(1, m_pool->MonitorInterval()), &reason);
    if (reason == GX_POOL_WAKE_STOP || !CanStayAlive()) break;
    Cycle(reason);
    if (reason == GX_POOL_WAKE_TIMEOUT || reason == GX_POOL_WAKE_MONITOR) algorithm->LowerPoolLevel(m_pool);
  }
  m_pool->Log(kPoolLogAlways, GXM_POOL_MONITOR_ENDS);
}

void PoolMonitor::Cycle(unsigned long) {
  if (m_pool->Clock().NowMs() - m_startMs > kRereadAfterMs) {
    PoolSettings settings;
    if (m_pool->Manager()->GetConfigParams(m_pool->Name(), m_pool->HasConfigName() ? m_pool->ConfigName().c_str() : nullptr,
                                           &settings) == GX_OK)
      m_pool->StoreSettings(settings);
  }
  if (m_pool->DebugLevel() > 0) {
    unsigned long reserved, unreserved;
    m_pool->PoolLockPool();
    m_pool->Counts(&reserved, &unreserved);
    m_pool->PoolUnlockPool();
    m_pool->Log(kPoolLogDebug, GXM_POOL_STATUS, reserved, unreserved, reserved + unreserved);
  }
}

// An enabled pool stays, and so does a disabled one that the manager still
// gives for its name. Otherwise the pool stays while someone waits in it or
// it holds an element, checked up to five times 10 seconds apart.
bool PoolMonitor::CanStayAlive() {
  if (m_pool->Enabled()) return true;
  GXPtr<IGXObjectPool> current;
  m_pool->Manager()->GetObjectPool(m_pool->Name(), current.put());
  if (current.get() == static_cast<IGXObjectPool*>(m_pool)) return true;
  for (int check = 1;; ++check) {
    unsigned long reserved, unreserved;
    m_pool->Counts(&reserved, &unreserved);
    if (m_pool->Queue().Count() > 0 || reserved + unreserved > 0) return true;
    if (check == kEmptyChecks) return false;
    unsigned long reason = GX_POOL_WAKE_TIMEOUT;
    m_pool->Threads()->Wait(kCheckGapSeconds, &reason);
    if (reason == GX_POOL_WAKE_STOP) return false;
  }
}
