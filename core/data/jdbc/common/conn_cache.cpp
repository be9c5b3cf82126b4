// libdbcommon's connection cache: the driver kit's cache over records that
// each hold one driver connection (IGXDBConnection), with the face the
// JDBC-style drivers call.
//
// Lifetime: the cache's state (the kit's table, the module side, the
// cleaner) is counted by the cache object and by every record. The cache's
// end closes what is free and keeps nothing given back afterwards; the state
// goes with the last record, so that an entry a connection in use still
// names stays valid until that connection comes back.
#include "jdbc/common/conn_cache.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "driver_kit/cache_table.h"
#include "driver_kit/connect_cascade.h"
#include "driver_kit/driver_services.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"

namespace {

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

// The record around one driver connection: the kit's connection type. Its
// count is the connection's use count; destroying it releases the
// connection, which closes itself when nobody uses it.
class GXCachedDataConn {
 public:
  GXCachedDataConn(GXDBCacheState* state, IGXDBConnection* conn, const GXCacheLogin& login);
  ~GXCachedDataConn();
  GXCachedDataConn(const GXCachedDataConn&) = delete;
  GXCachedDataConn& operator=(const GXCachedDataConn&) = delete;

  GXCacheEntry& CacheEntry() { return m_entry; }
  unsigned long AddRef() { return m_conn->IncRef(); }
  unsigned long CacheRefCount() const { return m_conn->GetRef(); }
  void CacheDropToFree() { m_conn->DecRef(); }
  // Closing: the last user's count (a connection given back) goes first.
  static void CacheDestroy(GXCachedDataConn* c) {
    if (c->m_conn && c->m_conn->GetRef() == 1) c->m_conn->DecRef();
    delete c;
  }

  IGXDBConnection* Connection() const { return m_conn; }
  // The record goes without the connection (an entry refused it).
  IGXDBConnection* Detach() { return std::exchange(m_conn, nullptr); }

 private:
  GXDBCacheState* const m_state;
  IGXDBConnection* m_conn;
  GXCacheEntry m_entry;
};

// The entry of one key: the kit's item with the face the drivers call.
class GXDBCacheItem final : public GXConnCacheItem, public GXCacheItem<GXDBCacheState, GXCachedDataConn> {
 public:
  using GXCacheItem<GXDBCacheState, GXCachedDataConn>::GXCacheItem;

  HRESULT AddRef(int slot) override;
  HRESULT Release(int slot) override;
  void MarkDead(int slot) override;
  void SetThreshold(const char* name, unsigned long value) override;
  long GetThreshold(const char* name) override;
};

struct GXDBCacheState {
  using Table = GXCacheTable<GXDBCacheState, GXCachedDataConn, GXDBCacheItem>;
  using Cascade = GXConnectCascade<GXDBCacheState, GXCachedDataConn>;

  GXDBCacheState(IGXObject* module, const dad_config_params* params, IGXEventMgr* eventMgr, unsigned long facility)
      : facility(facility & 0xFFFF0000ul), events(GXPtr<IGXEventMgr>::Share(eventMgr)) {
    if (params) config = *params;
    if (module) {
      module->QueryInterface(IID_IGXEventLog, reinterpret_cast<void**>(log.put()));
      module->QueryInterface(IID_IGXMsgDB, reinterpret_cast<void**>(messages.put()));
    }
  }

  // What the kit asks of its module.
  uint32_t CacheMaxConn(int32_t) const { return config.CacheMaxConn; }
  uint32_t CacheConnTimeOut(int32_t) const { return config.CacheConnTimeOut; }
  // Release times are kept in seconds: time() reads them at a fraction of
  // the cost of the clock's milliseconds, unless a clock was set.
  uint32_t CacheNowSeconds() const {
    return ownClock ? static_cast<uint32_t>(clock->WallMs() / 1000) : static_cast<uint32_t>(std::time(nullptr));
  }
  void CacheLog(int32_t, uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg) {
    if (debugOnly && config.CacheDebugMsgs == 0) return;
    const unsigned long full = facility | id;
    switch (arg.kind) {
      case GXCacheLogArg::Kind::None:
        GXLogMsgEL(log.get(), messages.get(), full, severity, 1, GX_MSGARG_END);
        break;
      case GXCacheLogArg::Kind::Number:
        GXLogMsgEL(log.get(), messages.get(), full, severity, 1, GX_MSGARG_NUMBER, arg.number, GX_MSGARG_END);
        break;
      case GXCacheLogArg::Kind::Text:
        GXLogMsgEL(log.get(), messages.get(), full, severity, 1, GX_MSGARG_STRING, arg.text, GX_MSGARG_END);
        break;
    }
  }
  void CacheClean() { table.Clean(); }
  // What the connect cascade asks of it.
  Table& ConnCache() { return table; }
  uint64_t CascadeNowMs() const { return clock->NowMs(); }
  GXPtr<IGXEventMgr> EventMgr() const { return events; }
  uint32_t CascadeGiveUpSeconds(int32_t) const { return config.ConnGiveUpTime; }
  GXCacheItemSizes CascadeItemSizes(int32_t) const {
    return {config.CacheInitSlots, static_cast<int32_t>(config.CacheFreeSlots), config.UsersPerDb};
  }
  void CascadeWaitLog(int32_t, bool, uint32_t) {}

  // One reference for the cache, one for each record.
  void Hold() { refs.fetch_add(1, std::memory_order_relaxed); }
  void Drop() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // The item of a key, made for its first connection. Under the lock.
  GXDBCacheItem* ItemFor(const GXCacheKey& key) {
    if (GXDBCacheItem* item = table.Find(key)) return item;
    return table.Create(key, config.CacheInitSlots, static_cast<int32_t>(config.CacheFreeSlots), config.UsersPerDb,
                        driver);
  }

  dad_config_params config{};
  const unsigned long facility;
  int32_t driver = -1;
  GXPtr<IGXEventLog> log;
  GXPtr<IGXMsgDB> messages;
  GXPtr<IGXEventMgr> events;
  std::shared_ptr<GXClock> clock = GXSteadyClock();
  bool ownClock = false;  // SetClock gave one
  std::atomic<long> refs{1};
  Table table{this};
  GXDriverCleaner<GXDBCacheState> cleaner;  // stopped before the table goes
};

GXCachedDataConn::GXCachedDataConn(GXDBCacheState* state, IGXDBConnection* conn, const GXCacheLogin& login)
    : m_state(state), m_conn(conn) {
  m_entry.SetLogin(login);
  m_state->Hold();
}

GXCachedDataConn::~GXCachedDataConn() {
  if (m_conn) m_conn->Release();
  m_state->Drop();
}

HRESULT GXDBCacheItem::AddRef(int slot) {
  auto hold = Owner()->table.Hold();
  if (slot >= 0)
    if (GXCachedDataConn* c = At(static_cast<uint32_t>(slot))) c->AddRef();
  return GX_OK;
}

HRESULT GXDBCacheItem::Release(int slot) {
  if (slot < 0) return GX_OK;
  GXDBCacheState* state = Owner();
  const uint32_t now = state->CacheNowSeconds();
  // The calling thread's own slot first, without the lock.
  if (auto* mine = state->table.ReservedOut(this, static_cast<uint32_t>(slot)))
    if (mine->conn->CacheRefCount() == 1 && state->table.GiveBackLocal(mine->conn, now, mine)) return GX_OK;
  {
    // This item and its state may be gone once the lock is given back.
    auto hold = state->table.Hold();
    RemoveEntry(static_cast<uint32_t>(slot), now);
  }
  return GX_OK;
}

void GXDBCacheItem::MarkDead(int slot) {
  auto hold = Owner()->table.Hold();
  if (slot >= 0)
    if (GXCachedDataConn* c = At(static_cast<uint32_t>(slot))) c->CacheEntry().MarkDead();
}

void GXDBCacheItem::SetThreshold(const char* name, unsigned long value) {
  if (!name) return;
  auto hold = Owner()->table.Hold();
  GXCacheItem::SetThreshold(name, static_cast<uint32_t>(value));
}

long GXDBCacheItem::GetThreshold(const char* name) {
  if (!name) return 0;
  auto hold = Owner()->table.Hold();
  return GXCacheItem::GetThreshold(name);
}

unsigned long GXCacheUseCount::DecRef() {
  unsigned long c = m_count.load(std::memory_order_acquire);
  while (c > 0 && !m_count.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel)) {
  }
  return c > 0 ? c - 1 : 0;
}

GXCacheUseCount::Released GXCacheUseCount::Release(unsigned long* count) {
  unsigned long c = m_count.load(std::memory_order_acquire);
  for (;;) {
    if (c == 0) return Released::Destroy;
    if (c == 1) {
      if (!Cached()) return Released::Destroy;
      // The connection may be closed inside: what the call needs is read first.
      GXConnCacheItem* item = m_item;
      const int slot = m_slot;
      item->Release(slot);
      return Released::Returned;
    }
    if (m_count.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel)) {
      if (count) *count = c - 1;
      return Released::Lowered;
    }
  }
}

GXConnCache::GXConnCache(IGXObject* module, const dad_config_params* params, IGXEventMgr* events,
                         long driverIndex, unsigned long facility)
    : m_state(new GXDBCacheState(module, params, events, facility)) {
  m_state->driver = static_cast<int32_t>(driverIndex);
}

GXConnCache::~GXConnCache() {
  m_state->cleaner.Stop();
  m_state->table.Retire();
  m_state->Drop();
}

HRESULT GXConnCache::Init() {
  if (!m_state->events) return GXE_CF_FAIL;
  return m_state->cleaner.Start(m_state, m_state->events.get(), m_state->config.CacheCleanInterval);
}

HRESULT GXConnCache::Uninit() { return GX_OK; }

HRESULT GXConnCache::Lookup(const char* key, const char* user, const char* password, long, char steal, char wait,
                            IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!key) return GXE_JDBC_NOCACHEDCONN;
  const GXCacheKey k(key);
  const GXCacheLogin login(Text(user), Text(password));
  GXDBCacheState::Cascade cascade(m_state, k, login, m_state->driver);
  GXCachedDataConn* found = nullptr;
  const HRESULT hr = cascade.CheckConnCache(steal != 0, wait != 0, &found);
  if (hr != GX_OK || !found) return hr == GX_OK ? GXE_JDBC_NOCACHEDCONN : hr;
  *out = found->Connection();
  return GX_OK;
}

HRESULT GXConnCache::AddEntry(IGXDBConnection* conn, const char* key, const char* user, const char* password,
                              GXConnCacheItem** item, int* slot) {
  if (item) *item = nullptr;
  if (slot) *slot = -1;
  if (!conn || !key || !item || !slot) return GXE_POINTER;
  const GXCacheKey k(key);
  GXCachedDataConn* record = new (std::nothrow) GXCachedDataConn(m_state, conn, GXCacheLogin(Text(user), Text(password)));
  if (!record) return GXE_OUTOFMEMORY;
  GXDBCacheItem* entry = nullptr;
  HRESULT hr = GX_OK;
  try {
    auto hold = m_state->table.Hold();
    entry = m_state->ItemFor(k);
    entry->AddEntry(record);
  } catch (const std::bad_alloc&) {
    hr = GXE_OUTOFMEMORY;  // a new entry, or the slots' growth after the record was placed
  }
  if (record->CacheEntry().item) {
    *item = entry;
    *slot = static_cast<int>(record->CacheEntry().slot);
    return GX_OK;
  }
  record->Detach();  // refused: the caller keeps its connection, uncached
  delete record;
  return hr;
}

HRESULT GXConnCache::Force(const char* key, const char* user, const char* password, long) {
  if (!key) return GX_OK;
  const GXCacheLogin login(Text(user), Text(password));
  m_state->table.Force(GXCacheKey(key), &login);
  return GX_OK;
}

HRESULT GXConnCache::Force(const char* key, long) {
  if (key) m_state->table.Force(GXCacheKey(key), nullptr);
  return GX_OK;
}

HRESULT GXConnCache::ForceAll(long) {
  m_state->table.ForceAll();
  return GX_OK;
}

HRESULT GXConnCache::ConnectionCount(const char* key, const char* user, const char* password, long,
                                     unsigned long* count) {
  if (!count) return GXE_POINTER;
  *count = key ? m_state->table.ConnectionCount(GXCacheKey(key), GXCacheLogin(Text(user), Text(password))) : 0;
  return GX_OK;
}

HRESULT GXConnCache::ConnectionCount(const char* key, long, unsigned long* count) {
  if (!count) return GXE_POINTER;
  *count = key ? m_state->table.UsedSlots(GXCacheKey(key)) : 0;
  return GX_OK;
}

HRESULT GXConnCache::ConnectionCount(long, unsigned long* count) {
  if (!count) return GXE_POINTER;
  *count = m_state->table.UsedSlots();
  return GX_OK;
}

HRESULT GXConnCache::SetConnectionDead(const char* key, const char*, const char*, long, char dead) {
  if (key) m_state->table.SetDeadMark(GXCacheKey(key), dead == 1);
  return GX_OK;
}

HRESULT GXConnCache::IsConnectionDead(const char* key, const char*, const char*, long, char* dead) {
  if (!dead) return GXE_POINTER;
  *dead = key && m_state->table.DeadMark(GXCacheKey(key)) ? 1 : 0;
  return GX_OK;
}

int GXConnCache::CheckMaxConn(const char* key) { return key && m_state->table.CheckMaxConn(GXCacheKey(key)) ? 1 : 0; }

HRESULT GXConnCache::Connect(unsigned long flags, const char* key, const char* user, const char* password, long,
                             GXCacheConnector& connector, IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!key) return GXE_POINTER;
  const GXCacheKey k(key);
  const GXCacheLogin login(Text(user), Text(password));
  GXDBCacheState* state = m_state;
  bool opened = false;
  auto open = [&](GXCachedDataConn** record) -> HRESULT {
    *record = nullptr;
    IGXDBConnection* conn = nullptr;
    const HRESULT hr = connector.Open(&conn);
    if (hr != GX_OK || !conn) return hr == GX_OK ? GXE_OUTOFMEMORY : hr;
    *record = new (std::nothrow) GXCachedDataConn(state, conn, login);
    if (!*record) {
      conn->Release();
      return GXE_OUTOFMEMORY;
    }
    opened = true;
    return GX_OK;
  };
  auto failed = [&](const char* label) { connector.Failed(label); };
  GXDBCacheState::Cascade cascade(state, k, login, state->driver);
  GXCachedDataConn* record = nullptr;
  const HRESULT hr = cascade.Run(flags, open, failed, &record);
  if (hr != GX_OK || !record) return hr == GX_OK ? GXE_JDBC_NOCACHEDCONN : hr;
  IGXDBConnection* conn = record->Connection();
  if (opened) {
    // Only a new connection needs to learn its place: it is in the caller's
    // hands alone until now.
    auto* item = static_cast<GXCacheItem<GXDBCacheState, GXCachedDataConn>*>(record->CacheEntry().item);
    if (item) {
      connector.Placed(conn, static_cast<GXDBCacheItem*>(item), static_cast<int>(record->CacheEntry().slot));
    } else {
      record->Detach();
      delete record;
      connector.Placed(conn, nullptr, -1);
    }
  }
  *out = conn;
  return GX_OK;
}

void GXConnCache::SetClock(std::shared_ptr<GXClock> clock) {
  if (!clock) return;
  m_state->clock = std::move(clock);
  m_state->ownClock = true;
}
