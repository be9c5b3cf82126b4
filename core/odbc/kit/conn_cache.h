// The classic drivers' connection cache, written once and compiled into each
// driver against its own module and connection classes.
//
// One item per cache key (GXConnCacheKey: data source and database) holds
// the connections of every user of that key in a slot array. A connection
// whose last user released it stays in its slot as a free entry (reference
// count 0) until it is taken again by the same user and password, closed to
// make room for another user (stealing), or closed by the cleaner after
// CacheConnTimeOut idle seconds. Requests that may not open a connection
// (CacheMaxConn reached, or others already waiting) wait in the item's
// queue; a released connection goes to the first waiter with its user and
// password, else it is closed and the head of the queue is woken to open its
// own (stolen). Connects in flight count towards CacheMaxConn, so that the
// caller can open the database connection outside the cache lock.
//
// One lock, the cache lock (GXConnCache::Hold), guards the table and every
// item; connections closed under it are closed after it is given back.
// Waiting requests hold no lock while they wait. Keys and logins carry a
// hash made once per request (GXCacheKey, GXCacheLogin), so that the work
// under the lock is mostly comparisons of numbers.
//
// What the kit asks of its types:
//
//   Module  uint32_t CacheMaxConn(int32_t driver) const;      // 0: no limit
//           uint32_t CacheConnTimeOut(int32_t driver) const;  // seconds
//           uint32_t CacheNowSeconds() const;                 // seconds since 1970
//           void CacheLog(int32_t driver, uint32_t id, uint32_t severity, bool debugOnly,
//                         const GXCacheLogArg& arg);          // driver -1: the cleaner
//   Conn    GXCacheEntry& CacheEntry();   // the fields the cache keeps in a connection
//           unsigned long AddRef();       // 0 -> 1 when a free entry is taken
//           unsigned long CacheRefCount() const;
//           void CacheDropToFree();       // 1 -> 0 without destroying: now a free entry
//           static void CacheDestroy(Conn*);  // closes the database connection
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/results.h"

// The message numbers of the cache (low 16 bits; the facility is the driver's).
enum : uint32_t {
  GXCACHE_TAKEN = 0x0007,
  GXCACHE_STOLEN = 0x0008,
  GXCACHE_ADD_CLOSED = 0x0009,
  GXCACHE_ADD_TWICE = 0x000A,
  GXCACHE_ADD_EMPTYSLOT = 0x000B,
  GXCACHE_ADD_APPENDED = 0x000C,
  GXCACHE_GROWN = 0x000D,
  GXCACHE_RELEASE_CLOSED = 0x000E,
  GXCACHE_RELEASE_EMPTY = 0x000F,
  GXCACHE_RELEASE_HELD = 0x0010,
  GXCACHE_RELEASE_CLOSE = 0x0011,
  GXCACHE_RELEASE_KEEP = 0x0012,
  GXCACHE_RELEASE_HANDOVER = 0x0013,
  GXCACHE_IDLE_CLOSED = 0x0014,
  GXCACHE_QUEUED = 0x0015,
  GXCACHE_WAITER_SERVED = 0x0016,
  GXCACHE_WAIT_ENDED = 0x0017,
  GXCACHE_CLEAN_START = 0x0018,
  GXCACHE_ITEM_DROPPED = 0x0019,
};

// The one argument of a cache message: none, a number, or a text.
struct GXCacheLogArg {
  enum class Kind { None, Number, Text } kind = Kind::None;
  long number = 0;
  const char* text = nullptr;
  static GXCacheLogArg Number(long n) { return {Kind::Number, n, nullptr}; }
  static GXCacheLogArg Text(const char* t) { return {Kind::Text, 0, t}; }
};

// A user and password as the cache compares them: both whole and
// case-sensitive, behind a hash made once so that most mismatches cost one
// comparison under the cache lock.
struct GXCacheLogin {
  std::string user;
  std::string password;
  size_t hash = 0;

  GXCacheLogin() = default;
  GXCacheLogin(std::string u, std::string p) : user(std::move(u)), password(std::move(p)), hash(Hash(user, password)) {}

 private:
  static size_t Hash(const std::string& u, const std::string& p) {
    const size_t h = std::hash<std::string>{}(u);
    return h ^ (std::hash<std::string>{}(p) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  }
};

// What the cache keeps in each connection.
struct GXCacheEntry {
  void* item = nullptr;       // the owning GXConnCacheItem, null until AddEntry
  uint32_t slot = 0;
  std::string user;           // the login it was opened with
  std::string password;
  size_t loginHash = 0;
  uint32_t lastRelease = 0;   // seconds since 1970 when it became free

  void SetLogin(const GXCacheLogin& login) {
    user = login.user;
    password = login.password;
    loginHash = login.hash;
  }
  bool Matches(const GXCacheLogin& login) const {
    return loginHash == login.hash && user == login.user && password == login.password;
  }
};

// The key of a data source and database. The lengths go in front, so that
// no '/' inside a name can make two pairs meet in one key.
inline std::string GXConnCacheKey(const std::string& dsn, const std::string& db) {
  return std::to_string(dsn.size()) + ":" + dsn + "/" + db;
}

// A key of the cache table with its hash, made once per request: the table
// is ordered by hash, so a lookup compares the text only where hashes meet.
struct GXCacheKey {
  std::string text;
  size_t hash;

  GXCacheKey(std::string t) : text(std::move(t)), hash(std::hash<std::string>{}(text)) {}
  GXCacheKey(const char* t) : GXCacheKey(std::string(t)) {}
};

// One request waiting in an item.
struct tagGXCacheWaitEl {
  GXPtr<IGXEvent> event;
  int32_t slot = -1;     // the slot of the connection handed over, or -1
  bool stolen = false;   // woken to open its own connection in the room won
  GXCacheLogin login;
  tagGXCacheWaitEl* next = nullptr;
};

template <class Module, class Conn>
class GXConnCacheItem {
 public:
  // Connections the item closes go to `graveyard` when given (the cache's:
  // closed once the cache lock is given back), else are closed at once.
  GXConnCacheItem(Module* module, GXCacheKey key, uint32_t allocSlots, int32_t freeLimit,
                  uint32_t usersPerDataSource, int32_t driver, std::vector<Conn*>* graveyard = nullptr)
      : m_module(module),
        m_key(std::move(key)),
        m_slots(allocSlots ? allocSlots : 1, nullptr),
        m_usersPerDataSource(usersPerDataSource),
        m_freeLimit(freeLimit),
        m_driver(driver),
        m_graveyard(graveyard) {}
  GXConnCacheItem(const GXConnCacheItem&) = delete;
  GXConnCacheItem& operator=(const GXConnCacheItem&) = delete;

  // The free connections still here are the cache's to close (the module
  // goes); one still in use is let go and closes at its last Release.
  ~GXConnCacheItem() {
    for (Conn*& c : m_slots) {
      if (!c) continue;
      if (c->CacheRefCount() == 0) Conn::CacheDestroy(c);
      else c->CacheEntry().item = nullptr;
      c = nullptr;
    }
    while (m_head) delete std::exchange(m_head, m_head->next);
  }

  const std::string& Key() const { return m_key.text; }
  const GXCacheKey& CacheKey() const { return m_key; }
  int32_t Driver() const { return m_driver; }

  // A free entry of this user and password, counted for the caller; else,
  // with `steal`, the free entry of another user that waited longest is
  // closed to make room (null is returned).
  Conn* GetFreeEntry(const GXCacheLogin& login, bool steal) {
    if (m_usersPerDataSource == 0 || m_free == 0 || m_closed) return nullptr;
    for (size_t k = m_freeSlots.size(); k-- > 0;) {
      // The list's own copy of the hash keeps other users' connections untouched.
      const auto [c, loginHash, i] = m_freeSlots[k];
      if (loginHash == login.hash && c->CacheEntry().Matches(login)) {
        if (k + 1 == m_freeSlots.size()) m_freeSlots.pop_back();
        else m_freeSlots.erase(m_freeSlots.begin() + static_cast<std::ptrdiff_t>(k));
        c->AddRef();
        --m_free;
        Log(GXCACHE_TAKEN, 1, true, GXCacheLogArg::Number(i));
        return c;
      }
    }
    if (steal) {
      const int32_t i = m_freeSlots.front().slot;
      m_freeSlots.erase(m_freeSlots.begin());
      Log(GXCACHE_STOLEN, 1, true, GXCacheLogArg::Number(i));
      --m_free;
      Close(Empty(i));
    }
    return nullptr;
  }

  Conn* GetFreeEntry(const std::string& user, const std::string& password, bool steal) {
    return GetFreeEntry(GXCacheLogin(user, password), steal);
  }

  // Stores a new connection (reference count 1, in use) in the lowest empty slot.
  void AddEntry(Conn* conn) {
    if (m_closed) return Log(GXCACHE_ADD_CLOSED, 2, false, {});
    int32_t i = 0;
    for (; i < m_used && m_slots[i]; ++i)
      if (m_slots[i] == conn) return Log(GXCACHE_ADD_TWICE, 2, false, {});
    if (i < m_used) {
      Place(conn, i);
      return Log(GXCACHE_ADD_EMPTYSLOT, 1, true, GXCacheLogArg::Number(i));
    }
    Log(GXCACHE_ADD_APPENDED, 1, true, GXCacheLogArg::Number(m_used));
    Place(conn, m_used++);
    if (static_cast<size_t>(m_used) == m_slots.size()) {
      m_slots.resize(m_slots.size() * 2, nullptr);
      Log(GXCACHE_GROWN, 1, true, GXCacheLogArg::Number(static_cast<long>(m_slots.size())));
    }
  }

  // The connection in `slot` lost its last user reference (count 1 now):
  // handed to a waiter, kept free, or closed. `now` (CacheNowSeconds) is its
  // release time if it is kept; the caller reads the clock before it takes
  // the cache lock.
  void RemoveEntry(uint32_t slotNo) { RemoveEntry(slotNo, m_module->CacheNowSeconds()); }
  void RemoveEntry(uint32_t slotNo, uint32_t now) {
    Conn* c = slotNo < m_slots.size() ? m_slots[slotNo] : nullptr;
    if (m_closed) return Log(GXCACHE_RELEASE_CLOSED, 2, true, GXCacheLogArg::Number(slotNo));
    if (!c) return Log(GXCACHE_RELEASE_EMPTY, 2, true, GXCacheLogArg::Number(slotNo));
    if (c->CacheRefCount() >= 2) return Log(GXCACHE_RELEASE_HELD, 2, true, GXCacheLogArg::Number(slotNo));
    if (m_head) {
      Log(GXCACHE_RELEASE_HANDOVER, 1, true, GXCacheLogArg::Number(slotNo));
      return NotifyConnRequest(slotNo);
    }
    if (m_free < m_freeLimit) {
      Log(GXCACHE_RELEASE_KEEP, 1, true, GXCacheLogArg::Number(slotNo));
      c->CacheEntry().lastRelease = now;
      ++m_free;
      m_freeSlots.push_back({c, c->CacheEntry().loginHash, static_cast<int32_t>(slotNo)});
      c->CacheDropToFree();
      return;
    }
    Log(GXCACHE_RELEASE_CLOSE, 1, true, GXCacheLogArg::Number(slotNo));
    Close(Empty(static_cast<int32_t>(slotNo)));
  }

  // The cleaner's pass: closes free entries idle longer than
  // CacheConnTimeOut. True when nothing is left and the item is now closed.
  bool RemoveFreeEntries() {
    if (m_closed || m_head) return false;
    const uint32_t now = m_module->CacheNowSeconds();
    const uint32_t timeout = m_module->CacheConnTimeOut(m_driver);
    for (size_t k = m_freeSlots.size(); k-- > 0;) {
      const auto [c, loginHash, i] = m_freeSlots[k];
      if (c->CacheEntry().lastRelease + timeout >= now) continue;
      m_freeSlots.erase(m_freeSlots.begin() + static_cast<std::ptrdiff_t>(k));
      --m_free;
      Log(GXCACHE_IDLE_CLOSED, 1, true, GXCacheLogArg::Number(i));
      Close(Empty(i));
    }
    if (m_count == 0 && m_inFlight == 0) m_closed = true;
    return m_closed;
  }

  // "cache_free_entries", "cache_alloc_size", "cache_users_per_db".
  void SetThreshold(const std::string& name, uint32_t value) {
    if (name == "cache_free_entries") {
      m_freeLimit = static_cast<int32_t>(value);
    } else if (name == "cache_alloc_size") {
      if (value > m_slots.size()) m_slots.resize(value, nullptr);
    } else if (name == "cache_users_per_db") {
      if (m_usersPerDataSource != 0 && value == 0) {
        for (const FreeSlot& f : m_freeSlots) Close(Empty(f.slot));
        m_freeSlots.clear();
        m_free = 0;
      }
      m_usersPerDataSource = value;
    }
  }

  int32_t GetThreshold(const std::string& name) const {
    if (name == "cache_free_entries") return m_freeLimit;
    if (name == "cache_alloc_size") return static_cast<int32_t>(m_slots.size());
    if (name == "cache_users_per_db") return static_cast<int32_t>(m_usersPerDataSource);
    return 0;
  }

  // Queues a request that waits on `event` (at the head when `head`).
  tagGXCacheWaitEl* EnqueueConnRequest(IGXEvent* event, bool head, const GXCacheLogin& login) {
    auto* el = new tagGXCacheWaitEl;
    el->event = GXPtr<IGXEvent>::Share(event);
    el->login = login;
    if (head) {
      el->next = m_head;
      m_head = el;
      if (!m_tail) m_tail = el;
    } else {
      (m_tail ? m_tail->next : m_head) = el;
      m_tail = el;
    }
    Log(GXCACHE_QUEUED, 1, true, GXCacheLogArg::Text(head ? "at head" : "at tail"));
    return el;
  }

  tagGXCacheWaitEl* EnqueueConnRequest(IGXEvent* event, bool head, const std::string& user,
                                       const std::string& password) {
    return EnqueueConnRequest(event, head, GXCacheLogin(user, password));
  }

  // Ends a wait: the connection handed over (counted for the caller), or
  // null (time-out, or woken to steal: see el->stolen before the call).
  // Frees the element.
  Conn* DequeueConnRequest(tagGXCacheWaitEl* el) {
    Conn* found = el->slot >= 0 && static_cast<size_t>(el->slot) < m_slots.size() ? m_slots[el->slot] : nullptr;
    if (!found && !el->stolen) Unlink(el);
    Log(GXCACHE_WAIT_ENDED, 1, true,
        GXCacheLogArg::Text(found ? "found conn" : el->stolen ? "stealing" : "conn not found"));
    delete el;
    return found;
  }

  bool QueueExists() const { return m_head != nullptr; }

  // True when no further connection may be opened for the item: others
  // wait already, or CacheMaxConn connections (open or being opened) exist.
  bool CheckMaxConn() const {
    if (m_head) return true;
    const uint32_t max = m_module->CacheMaxConn(m_driver);
    return max != 0 && m_count + m_inFlight >= max;
  }

  // A connect the caller runs outside the cache lock: counted from
  // BeginConnect (after CheckMaxConn) until EndConnect (with AddEntry when
  // it succeeded), both under the cache lock.
  void BeginConnect() { ++m_inFlight; }
  void EndConnect() {
    if (m_inFlight) --m_inFlight;
  }

  // Nothing in it, nothing on its way, nobody waiting.
  bool Unused() const { return m_count == 0 && m_inFlight == 0 && !m_head; }
  int32_t FreeCount() const { return m_free; }
  uint32_t ConnectionCount() const { return m_count; }
  bool Closed() const { return m_closed; }

 private:
  void Place(Conn* conn, int32_t i) {
    m_slots[i] = conn;
    ++m_count;
    conn->CacheEntry().item = this;
    conn->CacheEntry().slot = static_cast<uint32_t>(i);
  }
  Conn* Empty(int32_t i) {
    --m_count;
    return std::exchange(m_slots[i], nullptr);
  }
  void Close(Conn* c) {
    if (m_graveyard) m_graveyard->push_back(c);
    else Conn::CacheDestroy(c);
  }

  void NotifyConnRequest(uint32_t slotNo) {
    const GXCacheEntry& e = m_slots[slotNo]->CacheEntry();
    for (tagGXCacheWaitEl* w = m_head; w; w = w->next) {
      if (e.Matches(w->login)) {
        w->slot = static_cast<int32_t>(slotNo);
        Unlink(w);
        w->stolen = false;
        w->event->Set();
        return Log(GXCACHE_WAITER_SERVED, 1, true, {});
      }
    }
    tagGXCacheWaitEl* w = m_head;
    Unlink(w);
    Close(Empty(static_cast<int32_t>(slotNo)));
    w->stolen = true;
    w->event->Set();
    Log(GXCACHE_STOLEN, 1, true, GXCacheLogArg::Number(slotNo));
  }

  void Unlink(tagGXCacheWaitEl* el) {
    tagGXCacheWaitEl* prev = nullptr;
    for (tagGXCacheWaitEl* w = m_head; w; prev = w, w = w->next) {
      if (w != el) continue;
      (prev ? prev->next : m_head) = w->next;
      if (m_tail == w) m_tail = prev;
      w->next = nullptr;
      return;
    }
  }

  void Log(uint32_t id, uint32_t severity, bool debugOnly, const GXCacheLogArg& arg) const {
    m_module->CacheLog(m_driver, id, severity, debugOnly, arg);
  }

  Module* const m_module;
  const GXCacheKey m_key;
  std::vector<Conn*> m_slots;
  struct FreeSlot {
    Conn* conn;
    size_t loginHash;
    int32_t slot;
  };
  std::vector<FreeSlot> m_freeSlots;  // the free entries, oldest release first
  uint32_t m_usersPerDataSource;
  int32_t m_used = 0;   // high-water mark of the slots in use
  int32_t m_free = 0;
  int32_t m_freeLimit;
  uint32_t m_count = 0;     // connections in the slots, free or in use
  uint32_t m_inFlight = 0;  // connects under way
  bool m_closed = false;
  tagGXCacheWaitEl* m_head = nullptr;
  tagGXCacheWaitEl* m_tail = nullptr;
  const int32_t m_driver;
  std::vector<Conn*>* const m_graveyard;
};

// A module's cache table and its cache lock, which guards the table and
// every item in it. Connections the items close while the lock is held are
// closed after it is given back (Held's end), so that no cache user waits
// behind a database.
template <class Module, class Conn>
class GXConnCache {
 public:
  using Item = GXConnCacheItem<Module, Conn>;

  class Held {
   public:
    explicit Held(GXConnCache& cache) : m_cache(cache), m_lock(cache.m_lock) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { Unlock(); }
    // Gives the lock back now and closes what the items dropped.
    void Unlock() {
      if (!m_lock.owns_lock()) return;
      if (m_cache.m_graveyard.empty()) return m_lock.unlock();
      std::vector<Conn*> closing;
      closing.swap(m_cache.m_graveyard);
      m_lock.unlock();
      for (Conn* c : closing) Conn::CacheDestroy(c);
    }
    void Relock() { m_lock.lock(); }

   private:
    GXConnCache& m_cache;
    std::unique_lock<std::mutex> m_lock;
  };

  explicit GXConnCache(Module* module) : m_module(module) {}
  ~GXConnCache() { Clear(); }

  Held Hold() { return Held(*this); }

  // Under Hold().
  Item* Find(const GXCacheKey& key) {
    auto it = Locate(key);
    return it == m_items.end() ? nullptr : it->second.get();
  }
  Item* Create(const GXCacheKey& key, uint32_t allocSlots, int32_t freeLimit, uint32_t usersPerDataSource,
               int32_t driver) {
    auto item = std::make_unique<Item>(m_module, key, allocSlots, freeLimit, usersPerDataSource, driver, &m_graveyard);
    Item* raw = item.get();
    m_items.emplace(key.hash, std::move(item));
    return raw;
  }
  // Drops the item of `key` when it is unused (a first connect failed). Under Hold().
  void DropIfUnused(const GXCacheKey& key) {
    auto it = Locate(key);
    if (it != m_items.end() && it->second->Unused()) m_items.erase(it);
  }
  size_t Count() {
    Held hold(*this);
    return m_items.size();
  }

  // One cleaning pass, the cache lock taken once per item: items left empty
  // are dropped, and destroyed after the lock is given back.
  void Clean() {
    m_module->CacheLog(-1, GXCACHE_CLEAN_START, 1, true, {});
    std::vector<GXCacheKey> keys;
    {
      Held hold(*this);
      keys.reserve(m_items.size());
      for (const auto& [hash, item] : m_items) keys.push_back(item->CacheKey());
    }
    for (const GXCacheKey& key : keys) {
      std::unique_ptr<Item> dropped;
      Held hold(*this);
      auto it = Locate(key);
      if (it != m_items.end() && it->second->RemoveFreeEntries()) {
        m_module->CacheLog(-1, GXCACHE_ITEM_DROPPED, 1, true, {});
        dropped = std::move(it->second);
        m_items.erase(it);
      }
      hold.Unlock();
    }
  }

  // Closes every connection still cached (the module goes).
  void Clear() {
    Table items;
    {
      Held hold(*this);
      items.swap(m_items);
    }
  }

 private:
  using Table = std::multimap<size_t, std::unique_ptr<Item>>;  // by the keys' hashes

  typename Table::iterator Locate(const GXCacheKey& key) {
    for (auto it = m_items.lower_bound(key.hash); it != m_items.end() && it->first == key.hash; ++it)
      if (it->second->Key() == key.text) return it;
    return m_items.end();
  }

  Module* const m_module;
  std::mutex m_lock;
  Table m_items;
  std::vector<Conn*> m_graveyard;
};

// The cleaner that the event manager calls every CacheCleanInterval seconds.
template <class Module>
class GXConnCacheCB final : public IGXEventTimerCallback {
 public:
  explicit GXConnCacheCB(Module* module) : m_module(module) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXEventTimerCallback)
      return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXEventTimerCallback*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++m_ref; }
  unsigned long Release() override {
    unsigned long n = --m_ref;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Execute() override {
    Module* module = m_module.load();
    if (!module) return GXE_CF_FAIL;
    AddRef();
    module->CacheClean();
    Release();
    return GX_OK;
  }
  // The module goes: later calls find nothing to clean.
  void Detach() { m_module = nullptr; }

 private:
  ~GXConnCacheCB() = default;
  std::atomic<Module*> m_module;
  std::atomic<unsigned long> m_ref{1};
};
