// PoolManager: the module's start and end, and the table of pools by name.
#include "pool_manager.h"

#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "gx/context_functions.h"
#include "pool_algo.h"
#include "pool_hash.h"
#include "pool_monitor.h"

namespace {

// How long the last Uninit waits for the monitors to end.
constexpr std::chrono::seconds kMonitorStopLimit{10};

// One name of the table: a pool, and the manager's own pool object behind it
// when the manager made it.
struct PoolHead : GXHashEl {
  // For a pool made here both pointers name the same object and each counts a reference, so
  // deleting the entry drops two.
  PoolHead(const char* name, IGXObjectPool* pool, PoolHash* own)
      : GXHashEl(GXHashKey(name)), pool(GXPtr<IGXObjectPool>::Share(pool)), own(GXPtr<PoolHash>::Share(own)) {}
  GXPtr<IGXObjectPool> pool;
  // Null for a pool registered through AddObjectPool; Detach then leaves that pool's state alone.
  GXPtr<PoolHash> own;
};

// The length limit keeps the PoolHash constructor from cutting the name short.
bool UsableName(const char* name) { return name && *name && std::strlen(name) <= GX_POOL_NAME_MAX; }

}  // namespace

PoolManager::PoolManager() : GXModuleBase(kPoolManagerSurface) {}

PoolManager::~PoolManager() = default;

IUnknown* PoolManager::Face(const GUID& iid) {
  return iid == IID_IGXObjectPoolManager ? static_cast<IGXObjectPoolManager*>(this) : nullptr;
}

HRESULT PoolManager::Start(IGXContext* context) {
  GXPtr<IGXModuleThread> threads;
  // The result is not checked: without the thread service the pointer stays null, Start still
  // succeeds, and CreateObjectPool refuses later.
  GXContextGetObject(context, "IID_IGXModuleThread", IID_IGXModuleThread, threads.put_void());
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  m_threads = threads;
  m_lock.UseThreads(threads.get());
  return GX_OK;
}

// Every pool leaves the table (those of the manager's making drain and end
// as released pools do), and their monitors are stopped: no monitor thread
// is left running once the last Uninit returns.
void PoolManager::Stop() {
  std::vector<GXHashEl*> entries;
  {
    ResourceHold hold(m_lock);
    m_pools.resetPosition();
    // The names are copied out first because Detach removes entries, which must not happen in the
    // middle of the table's own iteration.
    std::vector<std::string> names;
    while (GXHashEl* e = m_pools.getNextElement()) names.emplace_back(e->getKey().text());
    for (const std::string& name : names) entries.push_back(Detach(name.c_str()));
  }
  // Deleting an entry may drop a pool's last reference and run its destructor, which calls the
  // evaluation, so this waits until the table lock is free.
  for (GXHashEl* e : entries) delete e;
  if (!pool_monitors::StopAll(this, kMonitorStopLimit)) {
    if (GXPtr<IGXEventLog> log = EventLog())
      log->WriteLog(GX_SEV_WARNING, 0, "Object pool manager: pool monitors still running after 10 seconds");
  }
}

// Existing pools keep the clock they were made with. A null clock brings back the steady clock for
// later pools.
void PoolManager::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  m_clock = std::move(clock);
}

GXPtr<IGXModuleThread> PoolManager::Threads() const {
  std::lock_guard<std::mutex> hold(m_serviceMutex);
  return m_threads;
}

GXHashEl* PoolManager::Detach(const char* name) {
  GXHashEl* e = m_pools.remove(name);
  // Marking the pool in the same locked step as the removal means that a pool no longer found by
  // name is already disabled. An unknown name gives null, which callers may delete harmlessly.
  if (e)
    if (PoolHash* own = static_cast<PoolHead*>(e)->own.get()) own->MarkReleased();
  return e;
}

HRESULT PoolManager::CreateObjectPool(const char* name, const char* configName, IGXObjectEvaluation* evaluation,
                                      IGXPoolAlgo* algorithm, IGXObjectPool** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!UsableName(name) || !evaluation) return GXE_NOTAVAILABLE;
  std::shared_ptr<GXClock> clock;
  GXPtr<IGXModuleThread> threads;
  {
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    threads = m_threads;
    clock = m_clock ? m_clock : GXSteadyClock();
  }
  if (!threads) return GXE_NOTAVAILABLE;  // before the first Init
  PoolSettings settings;
  // Read before the table lock is taken, so lookups do not wait for the configuration. It also
  // means that a missing required value fails the call even when the pool already exists.
  HRESULT hr = GetConfigParams(name, configName, &settings);
  if (hr != GX_OK) return hr;

  ResourceHold hold(m_lock);
  // An existing name wins: the caller gets that pool, and the evaluation, algorithm and settings
  // passed now are ignored.
  if (auto* head = static_cast<PoolHead*>(m_pools.lookup(name))) {
    *out = GXPtr<IGXObjectPool>(head->pool).detach();
    return GX_OK;
  }
  GXPtr<IGXPoolAlgo> policy = GXPtr<IGXPoolAlgo>::Share(algorithm);
  const bool ownPolicy = !algorithm;
  GXPtr<PoolHash> pool;
  PoolHead* head = nullptr;
  try {
    if (!policy) policy = GXPtr<IGXPoolAlgo>::Adopt(new PoolAlgo());
    pool = GXPtr<PoolHash>::Adopt(
        new PoolHash(this, name, configName, evaluation, policy.get(), ownPolicy, settings, threads.get(),
                     std::move(clock)));
    head = new PoolHead(name, pool.get(), pool.get());
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // The monitor starts before the entry is in the table, so a failure only has to delete the entry
  // and leaves the table as it was.
  if (pool->StartMonitor() != GX_OK) {
    delete head;
    return GXE_NOTAVAILABLE;
  }
  m_pools.insert(head);
  // The table lock is still held, so no lookup can find the pool before it is enabled.
  pool->Enable();
  *out = pool.detach();
  return GX_OK;
}

// Null and unknown names also succeed. Holders of the pool keep it alive, but it takes no more
// reservations.
HRESULT PoolManager::ReleaseObjectPool(const char* name) {
  if (!name) return GX_OK;
  GXHashEl* e;
  {
    ResourceHold hold(m_lock);
    e = Detach(name);
  }
  delete e;  // outside the lock: it may end the pool
  return GX_OK;
}

HRESULT PoolManager::GetObjectPool(const char* name, IGXObjectPool** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name || !*name) return GXE_NOTAVAILABLE;
  ResourceHold hold(m_lock);
  // An unknown name leaves the out-pointer null and still returns GX_OK, so callers must test the
  // pointer as well as the result.
  if (auto* head = static_cast<PoolHead*>(m_pools.lookup(name))) *out = GXPtr<IGXObjectPool>(head->pool).detach();
  return GX_OK;
}

HRESULT PoolManager::AddObjectPool(const char* name, IGXObjectPool* pool) {
  if (!name || !*name || !pool) return GXE_NOTAVAILABLE;
  PoolHead* head;
  try {
    // Allocated before the old entry is touched, so running out of memory leaves the earlier
    // registration in place.
    head = new PoolHead(name, pool, nullptr);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  GXHashEl* old;
  {
    ResourceHold hold(m_lock);
    // Unlike CreateObjectPool, this replaces an existing name. Removal and insertion share one
    // hold of the lock, so no lookup sees the name missing in between.
    old = Detach(name);
    m_pools.insert(head);
  }
  delete old;
  return GX_OK;
}
