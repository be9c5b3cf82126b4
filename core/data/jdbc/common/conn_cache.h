// GXConnCache: the connection cache that the JDBC-style driver modules share,
// keyed by a data-source key the driver builds ("<DSN>/<DB>" for ODBC). It
// stands on the driver kit's cache (driver_kit/cache_table.h) and keeps its
// rules: each key's connections in one entry's slots, a connection whose last
// user lets go kept free for the same user and password (compared whole),
// handed to a request of that login waiting for the entry, or closed; the
// cleaner closes connections free longer than CacheConnTimeOut; connections
// close after the cache lock is given back.
//
// What the cache asks of a driver connection (an IGXDBConnection):
// - its IncRef/DecRef/GetRef count is its use count: 0 means free;
// - when its last outside reference goes (count 1) and the cache keeps it
//   (AddEntry gave an item and a slot), its Release calls the item's
//   Release(slot) instead of lowering the count, and returns at once (the
//   connection may be closed by then); with count 0, Release destroys it.
//   GXCacheUseCount below does exactly that.
//
// The cache does not hold its driver module (the module holds the cache): it
// asks the module once for its event log and message database
// (QueryInterface for IGXEventLog and IGXMsgDB) and logs its messages there,
// the kit's numbers 0x0007-0x0019 on the driver's facility (0x801B0000 ODBC,
// 0x80290000 Oracle, 0x80310000 Sybase); the debug ones only with
// CacheDebugMsgs.
//
// The driver index arguments (`long`) are not used by the cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gx/clock.h"
#include "gx/data2.h"
#include "gx/eventmgr.h"
#include "jdbc/common/dad_config.h"
#include "jdbc/common/dbcommon_export.h"

struct GXDBCacheState;

// The entry of one key, as a driver connection sees it.
class GX_DBCOMMON_API GXConnCacheItem {
 public:
  // One more use of the slot's connection; nothing for an empty slot. 0.
  virtual HRESULT AddRef(int slot) = 0;
  // The slot's connection is given back by its last user (count 1): handed
  // to a waiter, kept free or closed. 0.
  virtual HRESULT Release(int slot) = 0;
  // The slot's connection is never handed out again: it is closed when its
  // last user gives it back. Nothing for an empty slot.
  virtual void MarkDead(int slot) = 0;
  // "cache_free_entries" (free connections kept), "cache_alloc_size" (grows
  // the slots), "cache_users_per_db" (0: free connections closed and never
  // handed out); other names change nothing and read 0.
  virtual void SetThreshold(const char* name, unsigned long value) = 0;
  virtual long GetThreshold(const char* name) = 0;

 protected:
  ~GXConnCacheItem() = default;
};

// A cached driver connection's use count (IncRef, DecRef, GetRef) and its way
// back to the cache, for the driver connection's Release:
//
//   unsigned long Release() override {
//     unsigned long count;
//     switch (m_use.Release(&count)) {
//       case GXCacheUseCount::Released::Destroy: delete this; return 0;
//       case GXCacheUseCount::Released::Returned: return 0;   // `this` may be gone
//       default: return count;
//     }
//   }
class GX_DBCOMMON_API GXCacheUseCount {
 public:
  enum class Released { Lowered, Returned, Destroy };

  unsigned long IncRef() { return m_count.fetch_add(1, std::memory_order_acq_rel) + 1; }
  unsigned long DecRef();
  unsigned long GetRef() const { return m_count.load(std::memory_order_acquire); }
  // Where the cache keeps the connection (AddEntry's item and slot; null
  // and -1: not cached).
  void SetCacheItem(GXConnCacheItem* item, int slot) {
    m_item = item;
    m_slot = slot;
  }
  bool Cached() const { return m_item && m_slot >= 0; }
  // The caller holds the last use of a cached connection: its Release gives
  // the connection back to the cache. The driver ends what that user left
  // open (a transaction) before it does.
  bool LastUse() const { return GetRef() == 1 && Cached(); }
  // A cached connection that could not be made ready for its next user:
  // closed at its return instead of kept.
  void MarkDead() {
    if (Cached()) m_item->MarkDead(m_slot);
  }
  // Called first by the driver connection's Release: when that release
  // gives the connection back to the cache in manual mode (`autoCommit`
  // false), `rollback` ends the transaction its user left open, so that the
  // next user (whose hand-out turns auto-commit on) never commits it. A
  // connection whose rollback fails is never handed out again.
  template <class Rollback>
  void EndLeftWork(bool autoCommit, Rollback rollback) {
    if (!autoCommit && LastUse() && rollback() != 0) MarkDead();
  }
  // Count 0: Destroy. Count 1: Returned when cached (the item's
  // Release(slot) has run), else Destroy. Above: lowered, the new count in
  // `*count`.
  Released Release(unsigned long* count);

 private:
  std::atomic<unsigned long> m_count{1};
  GXConnCacheItem* m_item = nullptr;
  int m_slot = -1;
};

// What a driver gives GXConnCache::Connect.
class GXCacheConnector {
 public:
  // A new database connection (use count 1); 0x80240019 when the database
  // is busy (the cascade goes on); any other failure ends the cascade.
  virtual HRESULT Open(IGXDBConnection** out) = 0;
  // Where the cache keeps the new connection `conn` (null and -1: not cached).
  virtual void Placed(IGXDBConnection* conn, GXConnCacheItem* item, int slot) = 0;
  // The cascade ended without a connection at the step `label`.
  virtual void Failed(const char* label) = 0;

 protected:
  ~GXCacheConnector() = default;
};

// The GXCacheConnector of a driver whose module opens a connection of a
// login with CreateConnInternal(login, retries, &conn) and whose connection
// takes its place with SetCacheItem(item, slot). Failed records the
// cascade's step with the module's ConnectError, except a failure of the
// first new connection when `firstRecorded` (its own record says it).
template <class Module, class Conn, class Login>
class GXCacheConnectorOf final : public GXCacheConnector {
 public:
  GXCacheConnectorOf(Module* module, const Login& login, bool firstRecorded = false)
      : m_module(module), m_login(login), m_firstRecorded(firstRecorded) {}
  HRESULT Open(IGXDBConnection** out) override {
    Conn* conn = nullptr;
    const HRESULT hr = m_module->CreateConnInternal(m_login, 2, &conn);
    *out = conn;
    opened = opened || conn;
    return hr;
  }
  void Placed(IGXDBConnection* conn, GXConnCacheItem* item, int slot) override {
    static_cast<Conn*>(conn)->SetCacheItem(item, slot);
  }
  void Failed(const char* label) override {
    if (!m_firstRecorded || std::strcmp(label, "[new connection]") != 0) m_module->ConnectError(m_login, label);
  }
  bool opened = false;  // a new connection was opened

 private:
  Module* m_module;
  const Login& m_login;
  const bool m_firstRecorded;
};

class GX_DBCOMMON_API GXConnCache {
 public:
  // `module` is the owning driver module (asked for its event log and
  // message database), `params` its record (words 0-6 and 11 are copied;
  // null: all 0), `events` the event manager of the cleaner and the waits.
  // `facility` is the high half of the driver's message ids.
  GXConnCache(IGXObject* module, const dad_config_params* params, IGXEventMgr* events, long driverIndex,
              unsigned long facility = 0x801B0000);
  GXConnCache(const GXConnCache&) = delete;
  GXConnCache& operator=(const GXConnCache&) = delete;
  // Stops the cleaner and closes every free connection. Connections still in
  // use stay open and close when they are given back.
  virtual ~GXConnCache();

  // Starts the cleaner (every CacheCleanInterval seconds): 0; 0x80240011
  // without an event manager (the cache works without cleaner); GXE_OUTOFMEMORY
  // when it cannot be made.
  virtual HRESULT Init();
  virtual HRESULT Uninit();

  // A free connection of this login (out, use count 1 for the caller), with
  // `steal` room won by closing another login's free one; with `wait` (or
  // when others wait already) one handed back within ConnGiveUpTime.
  // 0x80240019 when none was handed out (also at once for an unknown key);
  // GXE_OUTOFMEMORY when the wait's timer cannot be made.
  virtual HRESULT Lookup(const char* key, const char* user, const char* password, long driver, char steal,
                         char wait, IGXObject** out);
  // Enters a new connection (use count 1, in use): its item and slot, which
  // the connection keeps for its return; slot -1 when the entry refused it
  // (the caller keeps it uncached). 0; GXE_POINTER for a null argument;
  // GXE_OUTOFMEMORY when memory runs out.
  virtual HRESULT AddEntry(IGXDBConnection* conn, const char* key, const char* user, const char* password,
                           GXConnCacheItem** item, int* slot);
  // Closes the free connections of that login (all of them) in the entry,
  // and drops the entry when that emptied it. An entry with waiting
  // requests is left as it is. 0.
  virtual HRESULT Force(const char* key, const char* user, const char* password, long driver);
  virtual HRESULT Force(const char* key, long driver);
  virtual HRESULT ForceAll(long driver);
  // Connections of that login, free or in use; slot positions the entry has
  // used; those of every entry. 0 without entry. GXE_POINTER for a null count.
  virtual HRESULT ConnectionCount(const char* key, const char* user, const char* password, long driver,
                                  unsigned long* count);
  virtual HRESULT ConnectionCount(const char* key, long driver, unsigned long* count);
  virtual HRESULT ConnectionCount(long driver, unsigned long* count);
  // The entry's dead mark (user and password are not used); nothing
  // without entry. 0.
  virtual HRESULT SetConnectionDead(const char* key, const char* user, const char* password, long driver,
                                    char dead);
  // 1 only when the entry exists and is marked. GXE_POINTER for a null out.
  virtual HRESULT IsConnectionDead(const char* key, const char* user, const char* password, long driver,
                                   char* dead);
  // 1 when requests wait for the entry, or when it holds CacheMaxConn
  // connections (open or being opened); 0 otherwise and without entry.
  int CheckMaxConn(const char* key);

  // A driver's whole connect: a free connection of this login, else a new
  // one through the connector, else room won from another login, else a
  // wait; flag 0x1 skips the free connections and the limit, 0x8 stops after
  // the first new connection. The new connection is counted against
  // CacheMaxConn while it is being opened, outside the cache lock. 0 with
  // out (use count 1); the failure of the step that ended it otherwise
  // (0x80240019: none to be had).
  HRESULT Connect(unsigned long flags, const char* key, const char* user, const char* password, long driver,
                  GXCacheConnector& connector, IGXDBConnection** out);

  // The clock of the time stamps and waits (tests drive one); before use.
  void SetClock(std::shared_ptr<GXClock> clock);

 private:
  GXDBCacheState* m_state;
};
