// GXReposit: the result cache, one per engine, registered as
// "IID_IGXReposit". A table of per-AppLogic entries (GXRepositEl) keyed by
// class id, guarded by the table lock; the event log and the event manager
// arrive through its holders; a timer refreshes it every 60 seconds.
//
// The table lock is a striped reader/writer lock: every Get and Add looks
// its entry up, from all handler threads at once, while entries are made and
// deleted rarely. Get holds it shared for its whole lookup, so that it needs
// no reference to the entry (see reposit_lookup.cpp); everything else takes
// a counted entry and leaves the lock before the entry works. Lock order: the
// table lock, then an entry's lock. Purges are passed on to other servers
// (cluster_flush.h) after every lock is left.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "cluster_flush.h"
#include "gx/clock.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/hash.h"
#include "gx/holder.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/sync.h"
#include "reposit_admin.h"
#include "reposit_el.h"
#include "reposit_policy.h"
#include "striped_shared_mutex.h"

class GXRepositModule;

class GXReposit final : public IGXReposit {
 public:
  // The module gives the message texts and the context; it may be null.
  // Times come from `clock` (the real clock when null).
  GXReposit(GXRepositModule* module, std::shared_ptr<GXClock> clock);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT Get(const GUID* classId, IGXObject* inputs, IGXObject** out, char* hit) override;
  HRESULT Add(const GUID* classId, IGXObject* inputs, IGXObject* output, char* added) override;
  HRESULT PurgeEntry(const GUID* classId) override;
  HRESULT Purge() override;
  HRESULT CreateEntry(const GUID* classId, unsigned long timeoutWord, unsigned long sizeLimit,
                      const char* criteria) override;
  HRESULT DeleteEntry(const GUID* classId) override;
  HRESULT Refresh() override;
  HRESULT RemoveACacheEntry(const GUID* classId, IGXObject* inputs) override;

  // The event-log holder's operations.
  HRESULT SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }
  HRESULT GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }
  // The event-manager holder's operations (cfdll codes).
  HRESULT SetEventMgr(IGXObject* manager) { return m_eventMgr.Set(manager); }
  HRESULT GetEventMgr(IGXObject** out);
  // Starts the refresh timer on the event manager, once; 0, or the
  // manager's code. Without an event manager there is no timer: expired
  // results are then dropped when they are looked up.
  HRESULT Initialize();
  // Passes a purge on to the other servers (see cluster_flush.h).
  HRESULT GlobalCacheFlush(unsigned long command, const GUID* classId, IGXValList* inputs);

  // Results held in all entries (the administration's statistic 10).
  uint32_t EntryCount() const { return m_entryCount.load(); }
  // While clear, purges are not passed on: the administration clears it
  // around a purge that came from another server.
  bool FlushFlag() const { return m_flushFlag.load() != 0; }
  void SetFlushFlag(bool on) { m_flushFlag.store(on ? 1 : 0); }
  void SetFlushSender(std::shared_ptr<GXRepositFlushSender> sender);
  // The class's entry, counted, or empty.
  GXPtr<GXRepositEl> FindEntry(const GUID& classId) const;

 private:
  ~GXReposit();

  RepositLog Log() const;
  uint64_t NowSeconds() const { return m_clock->WallMs() / 1000; }
  HRESULT CreateEntryLocked(const GUID& classId, uint32_t timeoutWord, uint32_t sizeLimit, const char* criteria);
  GXPtr<GXRepositEl> ApplyPolicy(const GUID& classId, const RepositPolicy& policy, GXPtr<GXRepositEl> entry);
  GXPtr<GXRepositEl> Recreate(const GUID& classId, const RepositPolicy& policy);
  void StopTimer();
  std::vector<GXPtr<GXRepositEl>> Entries() const;

  using ELC = GXHolder<GXReposit, IGXEventLogClient, &GXReposit::SetEventLog, &GXReposit::GetEventLog>;
  using EMC = GXHolder<GXReposit, IGXEventMgrClient, &GXReposit::SetEventMgr, &GXReposit::GetEventMgr,
                       GX_CFDLL_CODES>;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXRepositModule> m_module;
  std::shared_ptr<GXClock> m_clock;
  mutable StripedSharedMutex m_tableLock;
  mutable GXPLHashTable m_entries{GX_HASHKEY_GUID, 401, 0, 0};  // one reference per entry; its walk needs the lock
  std::atomic<uint32_t> m_entryCount{0};
  std::atomic<uint8_t> m_flushFlag{1};

  mutable mutex_t m_serviceMutex;  // the service slots, the timer, the flush sender
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_serviceMutex};
  GXServiceSlot<IGXEventMgr> m_eventMgr{IID_IGXEventMgr, m_serviceMutex};
  GXPtr<IGXEvent> m_timer;
  std::shared_ptr<GXRepositFlushSender> m_flushSender;
  ELC m_elc{this};
  EMC m_emc{this};
  GXOwnedAdmin<GXRepositAdmin> m_admin;
};
