// PoolHash: making and ending a pool, its settings and what it tells its
// algorithm about itself.
#include "pool_hash.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gx/object.h"
#include "pool_element.h"
#include "pool_manager.h"
#include "pool_monitor.h"

// The manager must not be null, since its event log and message database are taken here. The pool
// starts disabled, with no elements and no monitor, so StartMonitor and then Enable must follow
// before it lends anything.
PoolHash::PoolHash(PoolManager* manager, const char* name, const char* configName, IGXObjectEvaluation* evaluation,
                   IGXPoolAlgo* algorithm, bool ownPolicy, const PoolSettings& settings, IGXModuleThread* threads,
                   std::shared_ptr<GXClock> clock)
    : m_manager(GXPtr<PoolManager>::Share(manager)),
      m_configName(configName ? configName : ""),
      m_hasConfigName(configName != nullptr),
      m_evaluation(GXPtr<IGXObjectEvaluation>::Share(evaluation)),
      m_algorithm(GXPtr<IGXPoolAlgo>::Share(algorithm)),
      m_ownPolicy(ownPolicy),
      m_threads(GXPtr<IGXModuleThread>::Share(threads)),
      m_clock(std::move(clock)),
      m_log(manager->EventLog()),
      m_msgDB(GXPtr<IGXMsgDB>::Share(manager->MsgDB())),
      m_queue(static_cast<IGXObjectPool*>(this), threads),
      m_poolLock(threads) {
  // The array is one character longer than the limit and starts zeroed, so a name of exactly
  // GX_POOL_NAME_MAX characters still ends in a null.
  std::strncpy(m_name, name, GX_POOL_NAME_MAX);
  StoreSettings(settings);
}

PoolHash::~PoolHash() {
  // The elements go first, while the evaluation and the name that ReleaseObject is given are still
  // there.
  DropRemaining();
  LogAlways(GXM_POOL_DESTROYED, std::string(m_name), "Pool Destroyed");
  m_monitor.reset();
}

// What is still in the pool goes with it: idle objects are destroyed through
// the evaluation; objects still lent out are only told that they have no
// element any more (their holders keep them).
void PoolHash::DropRemaining() {
  std::vector<PoolElement*> elements;
  // The set holds each element's IGXPoolElement address as a plain pointer. The cast must go back
  // through that same type before reaching PoolElement, because a base's address may differ from
  // the object's own.
  for (const void* raw : m_elements)
    elements.push_back(static_cast<PoolElement*>(static_cast<IGXPoolElement*>(const_cast<void*>(raw))));
  m_elements.clear();
  for (PoolElement* element : elements) {
    const bool idle = !element->m_reserved.load(std::memory_order_relaxed);
    if (IGXPoolObject* object = element->Swap(nullptr)) {
      // ReleaseObject comes before the reference is dropped, so the evaluation still gets a live
      // object.
      if (idle && m_evaluation) m_evaluation->ReleaseObject(m_name, object, 0);
      object->Release();
    }
    for (int i = 0; i < 4; ++i) element->Release();  // the two lists' references
  }
}

// IUnknown and IGXObject are both answered with the IGXObjectPool base, so a caller gets the same
// identity pointer whichever of the three interfaces it asks through.
HRESULT PoolHash::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXObjectPool*>(this)},
                       {&IID_IGXObject, static_cast<IGXObjectPool*>(this)},
                       {&IID_IGXObjectPool, static_cast<IGXObjectPool*>(this)},
                       {&IID_IGXPoolHash, static_cast<IGXPoolHash*>(this)},
                       {&IID_IMYPoolHash, static_cast<IMYPoolHash*>(this)}},
                      kPoolCodes);
}

unsigned long PoolHash::Release() {
  // The count is kept in a local because no member may be read after the delete.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT PoolHash::GetImpl(PoolHash** out) {
  if (!out) return GXE_POINTER;
  AddRef();
  *out = this;
  return GX_OK;
}

HRESULT PoolHash::StartMonitor() {
  m_monitor = std::make_unique<PoolMonitor>(this);
  return m_monitor->Start();
}

// Both run under the manager's lock.
void PoolHash::Enable() {
  // The test and the store are two steps; the manager's lock keeps MarkReleased from falling
  // between them and being undone.
  if (!m_released.load(std::memory_order_relaxed)) m_enabled.store(true, std::memory_order_release);
}

void PoolHash::MarkReleased() {
  m_enabled.store(false, std::memory_order_release);
  m_released.store(true, std::memory_order_release);
  // Set after the released flag, which makes later StoreSettings calls keep the 1: a configured
  // life of 600 is then stored as 1.
  m_unusedMaxLife.store(1, std::memory_order_relaxed);
}

// Each value is stored on its own, so a concurrent reader may see some new settings beside old
// ones.
void PoolHash::StoreSettings(const PoolSettings& s) {
  m_maxPoolSize.store(s.maxPoolSize, std::memory_order_relaxed);
  m_steadyPoolSize.store(s.steadyPoolSize, std::memory_order_relaxed);
  m_waitSlice.store(s.waitSlice, std::memory_order_relaxed);
  m_maxWait.store(s.maxWait, std::memory_order_relaxed);
  m_monitorInterval.store(s.monitorInterval, std::memory_order_relaxed);
  m_unusedMaxLife.store(m_released.load(std::memory_order_relaxed) ? 1 : s.unusedMaxLife,
                        std::memory_order_relaxed);
  m_debugLevel.store(s.debugLevel, std::memory_order_relaxed);
}

namespace {

HRESULT Give(unsigned long* out, unsigned long value) {
  if (!out) return GXE_POINTER;
  *out = value;
  return GX_OK;
}

}  // namespace

HRESULT PoolHash::PoolGetUnusedObjectLife(unsigned long* out) { return Give(out, m_unusedMaxLife.load()); }
HRESULT PoolHash::PoolGetMaxSize(unsigned long* out) { return Give(out, m_maxPoolSize.load()); }
HRESULT PoolHash::PoolGetSteadySize(unsigned long* out) { return Give(out, m_steadyPoolSize.load()); }

HRESULT PoolHash::PoolGetNumTotal(unsigned long* out) { return Give(out, Total()); }

HRESULT PoolHash::PoolGetNumReserved(unsigned long* out) {
  unsigned long reserved, unreserved;
  // Both numbers come from one read of the packed word: 3 reserved and 2 idle are held as 3 << 32
  // | 2. Two separate getter calls may see different moments unless the caller holds the pool
  // lock.
  Counts(&reserved, &unreserved);
  return Give(out, reserved);
}

HRESULT PoolHash::PoolGetNumUnreserved(unsigned long* out) {
  unsigned long reserved, unreserved;
  Counts(&reserved, &unreserved);
  return Give(out, unreserved);
}

// Copying the pointer and detaching the copy gives the caller a reference of its own, which it
// must release.
HRESULT PoolHash::PoolGetObjectEval(IGXObjectEvaluation** out) {
  if (!out) return GXE_POINTER;
  *out = GXPtr<IGXObjectEvaluation>(m_evaluation).detach();
  return GX_OK;
}

HRESULT PoolHash::PoolGetPoolName(char* buffer, unsigned long length) {
  if (!buffer || length == 0) return GXE_POINTER;
  std::strncpy(buffer, m_name, length);
  // strncpy writes no terminator when the name fills the buffer. With length 4, "orders" becomes
  // "ord", and the result is still GX_OK.
  buffer[length - 1] = '\0';
  return GX_OK;
}

HRESULT PoolHash::PoolIsEnabled(char* out) {
  if (!out) return GXE_POINTER;
  *out = Enabled() ? 1 : 0;
  return GX_OK;
}

// The pool has a single cursor, so an algorithm holds this lock over a whole reset and PoolNext
// walk. Each call needs its own PoolUnlockPool.
HRESULT PoolHash::PoolLockPool() {
  m_poolLock.Lock();
  return GX_OK;
}

HRESULT PoolHash::PoolUnlockPool() {
  m_poolLock.Unlock();
  return GX_OK;
}
