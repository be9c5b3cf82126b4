// PoolHash: one pool. It lends its objects through ReserveObject, takes them
// back through ReturnObject, and shows itself to its algorithm as an
// IGXPoolHash: settings, counts, the elements by hint and in the order they
// were returned, and a cursor over them.
//
// The pool lock (re-entrant) guards the element lists, the flags and the
// cursor; the counts are one atomic word, so that they can be read without
// waiting for a holder of the lock. The request queue's locks follow the
// pool lock where both are held. The evaluation's CreateObject, InitObject,
// UninitObject and ReleaseObject run without the pool lock; MatchObject and
// StealObject run under it.
//
// The default policy (pool_policy.cpp) works on these structures directly;
// an algorithm of the pool's creator sees them through IGXPoolHash.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "gx/basic.h"
#include "gx/clock.h"
#include "gx/hash.h"
#include "gx/log_args.h"
#include "gx/module_glue.h"
#include "gx/objpool.h"
#include "gx/ptr.h"
#include "pool_internal.h"
#include "request_queue.h"
#include "resource_lock.h"

class PoolManager;
class PoolMonitor;
class PoolElement;

// The idle elements of one hint, in the order they were made, and how many
// elements the hint has in all.
struct HintHead : GXHashEl {
  explicit HintHead(const char* hint) : GXHashEl(GXHashKey(hint)) {}
  PoolElement* first = nullptr;
  PoolElement* last = nullptr;
  unsigned long elements = 0;
};

class PoolHash final : public IGXObjectPool, public IGXPoolHash, public IMYPoolHash {
 public:
  // The name is at most GX_POOL_NAME_MAX characters (the manager checks).
  // `ownPolicy`: the algorithm is the library's default PoolAlgo.
  PoolHash(PoolManager* manager, const char* name, const char* configName, IGXObjectEvaluation* evaluation,
           IGXPoolAlgo* algorithm, bool ownPolicy, const PoolSettings& settings, IGXModuleThread* threads,
           std::shared_ptr<GXClock> clock);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // IGXObjectPool
  HRESULT ReserveObject(IGXObject* requestor, IGXPoolObject** out) override;
  HRESULT ReturnObject(IGXPoolObject* object) override;

  // IGXPoolHash
  HRESULT PoolGetUnusedObjectLife(unsigned long* out) override;
  HRESULT PoolGetMaxSize(unsigned long* out) override;
  HRESULT PoolGetSteadySize(unsigned long* out) override;
  HRESULT PoolGetNumTotal(unsigned long* out) override;
  HRESULT PoolGetNumReserved(unsigned long* out) override;
  HRESULT PoolGetNumUnreserved(unsigned long* out) override;
  HRESULT PoolGetObjectEval(IGXObjectEvaluation** out) override;
  HRESULT PoolGetPoolName(char* buffer, unsigned long length) override;
  HRESULT PoolInsert(IGXPoolObject* object, const char* hint, IGXPoolElement** out) override;
  HRESULT PoolIsEnabled(char* out) override;
  HRESULT PoolLockPool() override;
  HRESULT PoolNext(IGXPoolElement** out) override;
  HRESULT PoolRemove(IGXPoolElement* element) override;
  HRESULT PoolReset(const char* hint) override;
  HRESULT PoolResetLRU() override;
  HRESULT PoolResetMRU() override;
  HRESULT PoolSetReserved(IGXPoolElement* element, char reserved) override;
  HRESULT PoolUnlockPool() override;

  // IMYPoolHash
  HRESULT GetImpl(PoolHash** out) override;

  // Starts the monitor thread; nonzero when it cannot be started.
  HRESULT StartMonitor();
  // Enabled pools take reservations. Releasing a pool disables it for good
  // and keeps its UnusedMaxLife at 1, so that the monitor drains it.
  void Enable();
  void MarkReleased();
  bool Released() const { return m_released.load(std::memory_order_acquire); }
  bool Enabled() const { return m_enabled.load(std::memory_order_acquire); }

  // The settings as the monitor reads them again (a released pool keeps
  // UnusedMaxLife 1).
  void StoreSettings(const PoolSettings& settings);
  uint32_t MonitorInterval() const { return m_monitorInterval.load(std::memory_order_relaxed); }
  uint32_t DebugLevel() const { return m_debugLevel.load(std::memory_order_relaxed); }
  uint32_t MaxPoolSize() const { return m_maxPoolSize.load(std::memory_order_relaxed); }
  uint32_t SteadyPoolSize() const { return m_steadyPoolSize.load(std::memory_order_relaxed); }
  uint32_t UnusedMaxLife() const { return m_unusedMaxLife.load(std::memory_order_relaxed); }
  uint32_t WaitSlice() const { return m_waitSlice.load(std::memory_order_relaxed); }
  uint32_t MaxWait() const { return m_maxWait.load(std::memory_order_relaxed); }

  const char* Name() const { return m_name; }
  const std::string& ConfigName() const { return m_configName; }
  bool HasConfigName() const { return m_hasConfigName; }
  PoolManager* Manager() const { return m_manager.get(); }
  IGXModuleThread* Threads() const { return m_threads.get(); }
  GXClock& Clock() const { return *m_clock; }
  IGXPoolAlgo* Algorithm() const { return m_algorithm.get(); }
  bool OwnPolicy() const { return m_ownPolicy; }
  IGXObjectEvaluation* Evaluation() const { return m_evaluation.get(); }
  RequestQ& Queue() { return m_queue; }
  // Seconds since the epoch on the pool's clock.
  long Now() const { return static_cast<long>(m_clock->WallMs() / 1000); }
  // The counts, read together.
  void Counts(unsigned long* reserved, unsigned long* unreserved) const;
  unsigned long Total() const;
  // The number of hints that have elements.
  size_t HintCount() const;

  // One look for an object for the requester, by the pool's algorithm:
  // GX_OK with an object, GX_OK and none (the requester may wait), or
  // GXE_NOTAVAILABLE (it gives up).
  HRESULT Select(const char* hint, IGXObject* requestor, GXPtr<IGXPoolObject>* out);

  // The default policy (pool_policy.cpp).
  // `element`, when given, receives the object's element (counted).
  HRESULT DefaultReserve(const char* hint, IGXObject* requestor, GXPtr<IGXPoolObject>* out,
                         GXPtr<IGXPoolElement>* element = nullptr);
  GXPtr<IGXPoolAgent> DefaultWakeup(IGXPoolQueue* queue, const char* hint, IGXPoolObject* object);
  void DefaultLower();

  // The element of this pool that holds `object` and is lent out, marked as
  // being returned (counted); null for an object this pool did not hand out
  // or whose return is already under way.
  PoolElement* ClaimReturn(IGXPoolObject* object);
  // Puts a returned element back as the most recently returned.
  void Unreserve(PoolElement* element);

  // Logs `id` with the pool's name and `args` when DebugLevel is at least `level`.
  template <class... Args>
  void Log(uint32_t level, unsigned long id, const Args&... args) const {
    if (DebugLevel() >= level) LogAlways(id, std::string(m_name), args...);
  }

 private:
  ~PoolHash();
  template <class... Args>
  void LogAlways(unsigned long id, const Args&... args) const {
    GXLogMsg(m_log.get(), m_msgDB.get(), id, GX_SEV_INFO, 1, args...);
  }
  void DropRemaining();

  // The element bookkeeping; the caller holds the pool lock.
  PoolElement* ElementOf(IGXPoolElement* element) const;
  // A new element under `hint`, idle or reserved; null when memory runs out.
  PoolElement* InsertLocked(const char* hint, bool reserved);
  // Takes the element out; the caller holds a reference of its own.
  void RemoveLocked(PoolElement* element);
  void ReserveLocked(PoolElement* element);
  // `now`: the time returned, read before the lock was taken.
  void UnreserveLocked(PoolElement* element, long now);
  void LinkIdle(PoolElement* element);
  void UnlinkIdle(PoolElement* element);
  void AddCounts(long reserved, long unreserved);

  // The default policy's steps (pool_policy.cpp).
  bool Dirty(IGXPoolObject* object) const;
  bool Matches(IGXObject* requestor, IGXPoolObject* object) const;
  bool MayTake(IGXObject* requestor, IGXPoolObject* object) const;
  void Destroy(IGXPoolObject* object) const;
  PoolElement* Victim(IGXObject* requestor);
  HRESULT Ready(PoolElement* element, GXPtr<IGXPoolObject> object, IGXObject* requestor, GXPtr<IGXPoolObject>* out,
                GXPtr<IGXPoolElement>* elementOut);
  HRESULT Fill(GXPtr<PoolElement> fresh, IGXObject* requestor, unsigned long madeMessage, GXPtr<IGXPoolObject>* out,
               GXPtr<IGXPoolElement>* elementOut);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<PoolManager> m_manager;
  char m_name[GX_POOL_NAME_MAX + 1] = {};
  const std::string m_configName;
  const bool m_hasConfigName;
  const GXPtr<IGXObjectEvaluation> m_evaluation;
  const GXPtr<IGXPoolAlgo> m_algorithm;
  const bool m_ownPolicy;
  const GXPtr<IGXModuleThread> m_threads;
  const std::shared_ptr<GXClock> m_clock;
  GXPtr<IGXEventLog> m_log;  // the manager's, as the pool was made
  GXPtr<IGXMsgDB> m_msgDB;

  std::atomic<uint32_t> m_maxPoolSize, m_steadyPoolSize, m_waitSlice, m_maxWait, m_monitorInterval,
      m_unusedMaxLife, m_debugLevel;
  std::atomic<bool> m_enabled{false};
  std::atomic<bool> m_released{false};

  RequestQ m_queue;
  mutable ResourceLock m_poolLock;
  std::atomic<uint64_t> m_counts{0};  // reserved << 32 | unreserved

  // Every element in the pool, as its objects know it: changed under the
  // pool lock and the set mutex, read under either.
  mutable std::mutex m_setMutex;
  std::unordered_set<const void*> m_elements;
  // Guarded by the pool lock.
  GXHashTable m_hints{GX_HASHKEY_TEXT, 41, 1};
  uint64_t m_nextSequence = 0;
  PoolElement* m_freeHead = nullptr;  // least recently returned
  PoolElement* m_freeTail = nullptr;  // most recently returned
  enum class Cursor { Hint, LRU, MRU };
  void ResetCursor(Cursor mode, const char* hint);
  Cursor m_cursorMode = Cursor::Hint;
  PoolElement* m_cursorNext = nullptr;
  unsigned long m_cursorChanges = 0;

  std::unique_ptr<PoolMonitor> m_monitor;
};
