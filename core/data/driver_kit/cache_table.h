// The drivers' connection cache, written once and compiled into each driver
// (or, for the JDBC-style family, into libdbcommon) against its own module
// and connection classes. conn_cache.h gives the classic drivers' names.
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
// The health hook: a driver whose call on a connection fails with a
// connection-class error (GXIsConnectionLost, conn_health.h) marks it dead
// (GXCacheEntry::MarkDead). A dead connection is closed at its last
// release, with the free entries of its item, and never handed out again.
//
// One lock, the cache lock (GXCacheTable::Hold), guards the table and every
// item; connections closed under it are closed after it is given back.
// Waiting requests hold no lock while they wait. Keys and logins carry a
// hash made once per request (GXCacheKey, GXCacheLogin), so that the work
// under the lock is mostly comparisons of numbers. In front of the lock,
// each thread may keep the connection it gave back last in a slot of its
// own and take it again without the lock (GXCacheTable::TakeLocal and
// GiveBackLocal; see conn_cache_threads.h): the items count and see those
// connections like the free entries in their own lists.
//
// What the kit asks of its types:
//
//   Module  uint32_t CacheMaxConn(int32_t driver) const;      // 0: no limit
//           uint32_t CacheConnTimeOut(int32_t driver) const;  // seconds
//           uint32_t CacheNowSeconds() const;                 // seconds since 1970
//           void CacheLog(int32_t driver, uint32_t id, uint32_t severity, bool debugOnly,
//                         const GXCacheLogArg& arg);          // driver -1: the cleaner
//           (CacheLog is called from any thread, with or without the cache lock.)
//   Conn    GXCacheEntry& CacheEntry();   // the fields the cache keeps in a connection
//           unsigned long AddRef();       // 0 -> 1 when a free entry is taken
//           unsigned long CacheRefCount() const;
//           void CacheDropToFree();       // 1 -> 0 without destroying: now a free entry
//           static void CacheDestroy(Conn*);  // closes the database connection
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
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
#include "driver_kit/conn_cache_threads.h"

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

// Whole, case-sensitive equality of two short texts (keys, users,
// passwords) in a few word compares, the library's memcmp for longer ones:
// the compares run on every hand-out.
inline bool GXSameText(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto word8 = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto word4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8 && n <= 16) return word8(x) == word8(y) && word8(x + n - 8) == word8(y + n - 8);
  if (n >= 4 && n < 8) return word4(x) == word4(y) && word4(x + n - 4) == word4(y + n - 4);
  if (n < 4) return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
  return std::memcmp(x, y, n) == 0;
}

// The hash of a key or login text, a word at a time (the texts are short
// and hashed on every request), continuing from `seed`; the length goes in
// first, so that two texts hashed one after the other cannot meet by
// moving a character from one to the other.
inline uint64_t GXCacheHash(const std::string& text, uint64_t seed = 0) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = (seed ^ (n * kMul)) * 0xFF51AFD7ED558CCDull;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (n) {
    // The last 1-7 bytes in one word without a store of each byte (which
    // would stall the word's load): two overlapping halves, or three bytes.
    uint64_t w;
    if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      w = (static_cast<uint64_t>(a) << 32) | b;
    } else {
      w = (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
          (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) | static_cast<unsigned char>(p[n - 1]);
    }
    h = (h ^ w) * kMul;
  }
  h ^= h >> 32;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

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
    return static_cast<size_t>(GXCacheHash(p, GXCacheHash(u)));
  }
};

// What the cache keeps in each connection.
struct GXCacheEntry {
  void* item = nullptr;       // the owning GXCacheItem, null until AddEntry
  uint32_t slot = 0;
  std::string user;           // the login it was opened with
  std::string password;
  size_t loginHash = 0;
  uint32_t lastRelease = 0;   // seconds since 1970 when it became free
  void* reservedBy = nullptr; // the thread slot it is reserved in (under the cache lock)
  // Set by the driver (MarkDead) when a call on the connection failed with a
  // connection-class error: the connection is closed at its last release,
  // never handed out again.
  std::atomic<bool> dead{false};

  void MarkDead() { dead.store(true, std::memory_order_relaxed); }
  bool Dead() const { return dead.load(std::memory_order_relaxed); }

  void SetLogin(const GXCacheLogin& login) {
    user = login.user;
    password = login.password;
    loginHash = login.hash;
  }
  bool Matches(const GXCacheLogin& login) const {
    return loginHash == login.hash && GXSameText(user, login.user) && GXSameText(password, login.password);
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

  GXCacheKey(std::string t) : text(std::move(t)), hash(static_cast<size_t>(GXCacheHash(text))) {}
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
class GXCacheItem {
 public:
  using Shared = GXConnCacheShared<Module, Conn>;

  // An item of a cache gets the cache's shared part: connections it closes
  // go to its graveyard (closed once the cache lock is given back), and the
  // threads may keep its connections in their slots. An item on its own
  // closes connections at once and keeps every free entry in its list.
  GXCacheItem(Module* module, GXCacheKey key, uint32_t allocSlots, int32_t freeLimit,
                  uint32_t usersPerDataSource, int32_t driver, Shared* shared = nullptr)
      : m_module(module),
        m_key(std::move(key)),
        m_slots(allocSlots ? allocSlots : 1, nullptr),
        m_usersPerDataSource(usersPerDataSource),
        m_freeLimit(freeLimit),
        m_driver(driver),
        m_shared(shared) {}
  GXCacheItem(const GXCacheItem&) = delete;
  GXCacheItem& operator=(const GXCacheItem&) = delete;

  // The free connections still here are the cache's to close (the module
  // goes); one still in use is let go and closes at its last Release. No
  // thread keeps one of them: the cache ends the reservations first.
  ~GXCacheItem() {
    for (Conn*& c : m_slots) {
      if (!c) continue;
      if (c->CacheRefCount() == 0) Conn::CacheDestroy(c);
      else c->CacheEntry().item = nullptr;
      c = nullptr;
    }
    while (m_head) delete std::exchange(m_head, m_head->next);
  }

  Module* Owner() const { return m_module; }
  const std::string& Key() const { return m_key.text; }
  const GXCacheKey& CacheKey() const { return m_key; }
  int32_t Driver() const { return m_driver; }

  // A free entry of this user and password, counted for the caller (one in
  // the item's list first, else one a thread keeps); else, with `steal`, the
  // free entry of another user that waited longest is closed to make room
  // (null is returned).
  Conn* GetFreeEntry(const GXCacheLogin& login, bool steal) {
    if (m_usersPerDataSource == 0 || m_closed || (m_free == 0 && m_reserved == 0)) return nullptr;
    if (Conn* c = TakeListed(login)) return c;
    if (Conn* c = TakeReserved(login)) return c;
    if (steal) {
      // The one freed longest ago may be parked in a thread's slot. A
      // thread may also have parked one of this login again since the
      // look above (it takes and parks its own without the lock): that one
      // is taken, never closed.
      VisitReservations(false, [this](Conn* c) {
        InsertFree(c);
        return false;
      });
      if (Conn* c = TakeListed(login)) return c;
      if (m_freeSlots.empty()) return nullptr;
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
  // the cache lock. A connection kept goes to the calling thread's slot when
  // that is free, else to the item's list.
  void RemoveEntry(uint32_t slotNo) { RemoveEntry(slotNo, m_module->CacheNowSeconds()); }
  void RemoveEntry(uint32_t slotNo, uint32_t now) {
    Conn* c = slotNo < m_slots.size() ? m_slots[slotNo] : nullptr;
    if (m_closed) return Log(GXCACHE_RELEASE_CLOSED, 2, true, GXCacheLogArg::Number(slotNo));
    if (!c) return Log(GXCACHE_RELEASE_EMPTY, 2, true, GXCacheLogArg::Number(slotNo));
    if (c->CacheRefCount() >= 2) return Log(GXCACHE_RELEASE_HELD, 2, true, GXCacheLogArg::Number(slotNo));
    // Given back the locked way (by another thread, or after its thread's
    // reservation ended): the reservation it was out on, if any, ends.
    if (auto* r = static_cast<Slot*>(c->CacheEntry().reservedBy)) {
      r->state.exchange(Slot::kNone, std::memory_order_acq_rel);  // out, so in no other hands
      Ended(r);
    }
    if (c->CacheEntry().Dead()) return CloseDead(static_cast<int32_t>(slotNo));
    if (m_head) {
      Log(GXCACHE_RELEASE_HANDOVER, 1, true, GXCacheLogArg::Number(slotNo));
      return NotifyConnRequest(slotNo);
    }
    // A reservation whose connection is out holds no free entry: at the
    // limit it gives its room back.
    if (m_free + m_reserved >= m_freeLimit && m_reserved > 0) VisitReservations(true, [](Conn*) { return true; });
    if (m_free + m_reserved < m_freeLimit) {
      Log(GXCACHE_RELEASE_KEEP, 1, true, GXCacheLogArg::Number(slotNo));
      c->CacheEntry().lastRelease = now;
      c->CacheDropToFree();
      if (!Reserve(c)) {
        ++m_free;
        m_freeSlots.push_back({c, c->CacheEntry().loginHash, static_cast<int32_t>(slotNo), now});
      }
      return;
    }
    Log(GXCACHE_RELEASE_CLOSE, 1, true, GXCacheLogArg::Number(slotNo));
    Close(Empty(static_cast<int32_t>(slotNo)));
  }

  // The cleaner's pass: closes free entries idle longer than
  // CacheConnTimeOut, the threads' parked ones too. True when nothing is
  // left and the item is now closed.
  bool RemoveFreeEntries() { return RemoveFreeEntries(nullptr, true); }

  // Closes the free entries (parked ones too) of `login`, or of every login
  // when it is null; with `onlyIdle` only those idle longer than
  // CacheConnTimeOut. Nothing changes while requests wait in the queue (they
  // are waiting for exactly these). True when nothing is left (no
  // connection, none being opened) and the item is now closed.
  bool RemoveFreeEntries(const GXCacheLogin* login, bool onlyIdle) {
    if (m_closed || m_head) return false;
    const uint32_t now = m_module->CacheNowSeconds();
    const uint32_t timeout = m_module->CacheConnTimeOut(m_driver);
    auto kept = [&](const GXCacheEntry& e, uint32_t released) {
      return (onlyIdle && released + timeout >= now) || (login && !e.Matches(*login));
    };
    VisitReservations(false, [&](Conn* c) {
      if (kept(c->CacheEntry(), c->CacheEntry().lastRelease)) return true;
      Log(GXCACHE_IDLE_CLOSED, 1, true, GXCacheLogArg::Number(static_cast<long>(c->CacheEntry().slot)));
      Close(Empty(static_cast<int32_t>(c->CacheEntry().slot)));
      return false;
    });
    for (size_t k = m_freeSlots.size(); k-- > 0;) {
      const FreeSlot f = m_freeSlots[k];
      if (kept(f.conn->CacheEntry(), f.released)) continue;
      m_freeSlots.erase(m_freeSlots.begin() + static_cast<std::ptrdiff_t>(k));
      --m_free;
      Log(GXCACHE_IDLE_CLOSED, 1, true, GXCacheLogArg::Number(f.slot));
      Close(Empty(f.slot));
    }
    if (m_count == 0 && m_inFlight == 0) m_closed = true;
    return m_closed;
  }

  // "cache_free_entries", "cache_alloc_size", "cache_users_per_db". A new
  // free limit or user count ends the threads' reservations: their parked
  // connections join the item's list.
  void SetThreshold(const std::string& name, uint32_t value) {
    if (name == "cache_free_entries") {
      GatherReservations();
      m_freeLimit = static_cast<int32_t>(value);
    } else if (name == "cache_alloc_size") {
      if (value > m_slots.size()) m_slots.resize(value, nullptr);
    } else if (name == "cache_users_per_db") {
      GatherReservations();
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

  // Queues a request that waits on `event` (at the head when `head`). From
  // now on released connections go to the waiters: the threads'
  // reservations end, and a connection a thread parked since the caller
  // looked for a free one is handed over as if released now.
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
    VisitReservations(true, [this](Conn* c) {
      if (!m_head) return true;  // served already: it stays parked
      c->AddRef();
      Log(GXCACHE_RELEASE_HANDOVER, 1, true, GXCacheLogArg::Number(static_cast<long>(c->CacheEntry().slot)));
      NotifyConnRequest(c->CacheEntry().slot);
      return false;
    });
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
  // wait already, or CacheMaxConn connections (open or being opened, the
  // threads' parked ones included) exist.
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
  // Free entries: in the item's list and parked in the threads' slots.
  int32_t FreeCount() const {
    int32_t n = m_free;
    if (m_shared && m_reserved > 0)
      for (const Slot* s : m_shared->slots)
        if (s->item == this && s->state.load(std::memory_order_acquire) > Slot::kInUse) ++n;
    return n;
  }
  uint32_t ConnectionCount() const { return m_count; }
  // The connections of `login`, free, parked or in use.
  uint32_t ConnectionCount(const GXCacheLogin& login) const {
    uint32_t n = 0;
    for (int32_t i = 0; i < m_used; ++i)
      if (m_slots[i] && m_slots[i]->CacheEntry().Matches(login)) ++n;
    return n;
  }
  // The slot positions used so far (the high-water mark).
  int32_t UsedSlots() const { return m_used; }
  // The connection in `slot`, or null.
  Conn* At(uint32_t slot) const { return slot < m_slots.size() ? m_slots[slot] : nullptr; }
  bool Closed() const { return m_closed; }

  // A mark a driver sets on the whole item (a connection of it was found
  // lost) and clears when it has opened a new one; the cache only keeps it.
  void SetDeadMark(bool dead) { m_deadMark = dead; }
  bool DeadMark() const { return m_deadMark; }

 private:
  using Slot = GXConnCacheThreadSlot<Module, Conn>;
  friend Shared;
  template <class, class, class>
  friend class GXCacheTable;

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
    if (m_shared) m_shared->graveyard.push_back(c);
    else Conn::CacheDestroy(c);
  }

  // A free entry of `login` from the item's list, newest first, counted
  // for the caller; else null.
  Conn* TakeListed(const GXCacheLogin& login) {
    for (size_t k = m_freeSlots.size(); k-- > 0;) {
      // The list's own copy of the hash keeps other users' connections untouched.
      const FreeSlot f = m_freeSlots[k];
      if (f.loginHash == login.hash && f.conn->CacheEntry().Matches(login)) {
        if (k + 1 == m_freeSlots.size()) m_freeSlots.pop_back();
        else m_freeSlots.erase(m_freeSlots.begin() + static_cast<std::ptrdiff_t>(k));
        f.conn->AddRef();
        --m_free;
        Log(GXCACHE_TAKEN, 1, true, GXCacheLogArg::Number(f.slot));
        return f.conn;
      }
    }
    return nullptr;
  }

  // A free entry into the list, in the order of release times.
  void InsertFree(Conn* c) {
    const GXCacheEntry& e = c->CacheEntry();
    auto at = std::upper_bound(m_freeSlots.begin(), m_freeSlots.end(), e.lastRelease,
                               [](uint32_t t, const FreeSlot& f) { return t < f.released; });
    m_freeSlots.insert(at, {c, e.loginHash, static_cast<int32_t>(e.slot), e.lastRelease});
    ++m_free;
  }

  // Parks `c` (count 0 already) in the calling thread's slot when that
  // holds no reservation. Under the lock.
  bool Reserve(Conn* c) {
    if (!m_shared || m_usersPerDataSource == 0) return false;
    Slot* s = m_shared->MakeMine();
    if (!s || s->state.load(std::memory_order_relaxed) != Slot::kNone) return false;
    s->item = this;
    s->conn = c;
    s->keyHash = m_key.hash;
    s->loginHash = c->CacheEntry().loginHash;
    c->CacheEntry().reservedBy = s;
    ++m_reserved;
    s->state.store(reinterpret_cast<uintptr_t>(c), std::memory_order_release);
    return true;
  }

  // A parked connection of this user and password, claimed from its thread.
  Conn* TakeReserved(const GXCacheLogin& login) {
    if (!m_shared || m_reserved == 0) return nullptr;
    for (Slot* s : m_shared->slots) {
      if (s->item != this || s->loginHash != login.hash) continue;
      uintptr_t v = s->state.load(std::memory_order_acquire);
      if (v <= Slot::kInUse) continue;
      // A connection's login never changes: it is read before the claim.
      Conn* c = reinterpret_cast<Conn*>(v);
      if (!c->CacheEntry().Matches(login)) continue;
      if (!s->state.compare_exchange_strong(v, Slot::kNone, std::memory_order_acq_rel)) continue;  // its thread took it
      Ended(s);
      c->AddRef();
      Log(GXCACHE_TAKEN, 1, true, GXCacheLogArg::Number(static_cast<long>(c->CacheEntry().slot)));
      return c;
    }
    return nullptr;
  }

  // Visits this item's reservations, under the lock: each parked connection
  // is claimed and given to `parked`, which answers true to park it again
  // (the reservation stays) or false to keep it (the reservation ends).
  // With `inUse`, reservations whose connection is out end as well.
  template <class F>
  void VisitReservations(bool inUse, F&& parked) {
    if (!m_shared || m_reserved == 0) return;
    for (Slot* s : m_shared->slots) {
      if (s->item != this) continue;
      uintptr_t v = s->state.load(std::memory_order_acquire);
      while (v != Slot::kNone && (inUse || v != Slot::kInUse) &&
             !s->state.compare_exchange_weak(v, Slot::kNone, std::memory_order_acq_rel, std::memory_order_acquire)) {
      }
      if (v == Slot::kNone || (v == Slot::kInUse && !inUse)) continue;
      // The reservation ends before `parked` sees the connection, and
      // begins again when it answers true.
      Ended(s);
      if (v != Slot::kInUse && parked(reinterpret_cast<Conn*>(v))) {
        ++m_reserved;
        s->conn->CacheEntry().reservedBy = s;
        s->state.store(v, std::memory_order_release);
      }
    }
  }
  // Every reservation ends; the parked connections join the list.
  void GatherReservations() {
    VisitReservations(true, [this](Conn* c) {
      InsertFree(c);
      return false;
    });
  }
  // The reservation of `s` is over (its state is kNone now).
  void Ended(Slot* s) {
    --m_reserved;
    s->conn->CacheEntry().reservedBy = nullptr;
  }
  // A reservation ended elsewhere (its thread ended, or the cache is cleared).
  void ReservationEnded(Slot* s, Conn* parked) {
    Ended(s);
    if (parked) InsertFree(parked);
  }

  // A connection found dead is closed at its release, and with it the free
  // entries released before (the database that cut it cut them too, most
  // likely: the next request then opens a new connection rather than find
  // the next dead one). A waiter is woken to open its own in the room won.
  void CloseDead(int32_t slotNo) {
    Log(GXCACHE_RELEASE_CLOSE, 1, true, GXCacheLogArg::Number(slotNo));
    Close(Empty(slotNo));
    VisitReservations(false, [this](Conn* c) {
      Close(Empty(static_cast<int32_t>(c->CacheEntry().slot)));
      return false;
    });
    for (const FreeSlot& f : m_freeSlots) Close(Empty(f.slot));
    m_freeSlots.clear();
    m_free = 0;
    if (tagGXCacheWaitEl* w = m_head) {
      Unlink(w);
      w->stolen = true;
      w->event->Set();
      Log(GXCACHE_STOLEN, 1, true, GXCacheLogArg::Number(slotNo));
    }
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
    uint32_t released;
  };
  std::vector<FreeSlot> m_freeSlots;  // the free entries, oldest release first
  uint32_t m_usersPerDataSource;
  int32_t m_used = 0;      // high-water mark of the slots in use
  int32_t m_free = 0;      // entries in m_freeSlots
  int32_t m_reserved = 0;  // threads' reservations: each holds room for one free entry
  int32_t m_freeLimit;
  uint32_t m_count = 0;     // connections in the slots, free, parked or in use
  uint32_t m_inFlight = 0;  // connects under way
  bool m_closed = false;
  bool m_deadMark = false;
  tagGXCacheWaitEl* m_head = nullptr;
  tagGXCacheWaitEl* m_tail = nullptr;
  const int32_t m_driver;
  Shared* const m_shared;
};

// A module's cache table and its cache lock, which guards the table and
// every item in it. Connections the items close while the lock is held are
// closed after it is given back (Held's end), so that no cache user waits
// behind a database. TakeLocal and GiveBackLocal serve a thread from its
// own slot without the lock; whatever they cannot serve goes the locked way.
// A user that needs more of its items (operations of its own on them) names
// a class derived from GXCacheItem as ItemType; it takes the item's
// constructor arguments.
template <class Module, class Conn, class ItemType = GXCacheItem<Module, Conn>>
class GXCacheTable {
 public:
  using Item = ItemType;
  using BaseItem = GXCacheItem<Module, Conn>;
  using Shared = GXConnCacheShared<Module, Conn>;
  using Slot = GXConnCacheThreadSlot<Module, Conn>;

  class Held {
   public:
    explicit Held(GXCacheTable& cache) : m_shared(*cache.m_shared), m_lock(m_shared.lock) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { Unlock(); }
    // Gives the lock back now and closes what the items dropped.
    void Unlock() {
      if (!m_lock.owns_lock()) return;
      if (m_shared.graveyard.empty()) return m_lock.unlock();
      std::vector<Conn*> closing;
      closing.swap(m_shared.graveyard);
      m_lock.unlock();
      for (Conn* c : closing) Conn::CacheDestroy(c);
    }
    void Relock() { m_lock.lock(); }

   private:
    Shared& m_shared;
    std::unique_lock<std::mutex> m_lock;
  };

  explicit GXCacheTable(Module* module) : m_module(module), m_shared(std::make_shared<Shared>()) {}
  ~GXCacheTable() {
    Clear();
    m_shared->Close();
  }

  Held Hold() { return Held(*this); }

  // Without the lock: the connection the calling thread parked, when it is
  // of this key and login, counted for the caller; else null (then look
  // under the lock).
  Conn* TakeLocal(const GXCacheKey& key, const GXCacheLogin& login) {
    Slot* s = m_shared->Mine();
    if (!s) return nullptr;
    uintptr_t v = s->state.load(std::memory_order_relaxed);
    if (v <= Slot::kInUse || s->keyHash != key.hash || s->loginHash != login.hash) return nullptr;
    if (!s->state.compare_exchange_strong(v, Slot::kInUse, std::memory_order_acquire, std::memory_order_relaxed))
      return nullptr;  // claimed under the lock meanwhile
    Conn* c = reinterpret_cast<Conn*>(v);
    c->AddRef();
    BaseItem* item = s->item;
    GXCacheEntry& e = c->CacheEntry();
    if (!GXSameText(item->Key(), key.text) || !e.Matches(login)) {  // the hashes met, the names do not
      if (!GiveBackLocal(c, e.lastRelease)) {
        Held hold(*this);
        item->RemoveEntry(e.slot, e.lastRelease);
      }
      return nullptr;
    }
    item->Log(GXCACHE_TAKEN, 1, true, GXCacheLogArg::Number(static_cast<long>(e.slot)));
    return c;
  }

  // Without the lock: parks `c`, whose last user gives it back now (count
  // 1), in the calling thread's slot when the slot holds its reservation.
  // False when it cannot (then RemoveEntry under the lock).
  bool GiveBackLocal(Conn* c, uint32_t now) { return GiveBackLocal(c, now, m_shared->Mine()); }
  // The same with the calling thread's slot `s` (Mine(), or ReservedOut()).
  bool GiveBackLocal(Conn* c, uint32_t now, Slot* s) {
    if (c->CacheEntry().Dead()) return false;  // closed the locked way
    if (!s || s->conn != c || s->state.load(std::memory_order_relaxed) != Slot::kInUse) return false;
    // Once parked the connection may be closed and its item dropped: what
    // the message needs is read before.
    BaseItem* item = s->item;
    Module* module = item->m_module;
    const int32_t driver = item->m_driver;
    GXCacheEntry& e = c->CacheEntry();
    const long slot = static_cast<long>(e.slot);
    e.lastRelease = now;
    c->CacheDropToFree();
    uintptr_t expected = Slot::kInUse;
    if (!s->state.compare_exchange_strong(expected, reinterpret_cast<uintptr_t>(c), std::memory_order_release,
                                          std::memory_order_relaxed)) {
      c->AddRef();  // the reservation ended meanwhile
      return false;
    }
    module->CacheLog(driver, GXCACHE_RELEASE_KEEP, 1, true, GXCacheLogArg::Number(slot));
    return true;
  }

  // Under Hold().
  Item* Find(const GXCacheKey& key) {
    auto it = Locate(key);
    return it == m_items.end() ? nullptr : it->second.get();
  }
  Item* Create(const GXCacheKey& key, uint32_t allocSlots, int32_t freeLimit, uint32_t usersPerDataSource,
               int32_t driver) {
    auto item =
        std::make_unique<Item>(m_module, key, allocSlots, freeLimit, usersPerDataSource, driver, m_shared.get());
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
    for (const GXCacheKey& key : Keys()) {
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

  // Closes the free entries of `key` (of `login` only, when given; parked
  // ones too) and drops the item when that emptied it. An item with
  // requests waiting is left as it is.
  void Force(const GXCacheKey& key, const GXCacheLogin* login) {
    std::unique_ptr<Item> dropped;
    Held hold(*this);
    auto it = Locate(key);
    if (it != m_items.end() && it->second->RemoveFreeEntries(login, false)) {
      dropped = std::move(it->second);
      m_items.erase(it);
    }
    hold.Unlock();
  }
  // The same for every item, the cache lock taken once per item.
  void ForceAll() {
    for (const GXCacheKey& key : Keys()) Force(key, nullptr);
  }

  // Whether no further connection may be opened for `key` (see the item's
  // CheckMaxConn); false without an item.
  bool CheckMaxConn(const GXCacheKey& key) {
    Held hold(*this);
    Item* item = Find(key);
    return item && item->CheckMaxConn();
  }
  // Connections of `key` and `login`; slot positions `key` used so far;
  // the slot positions of every item. 0 without an item.
  uint32_t ConnectionCount(const GXCacheKey& key, const GXCacheLogin& login) {
    Held hold(*this);
    Item* item = Find(key);
    return item ? item->ConnectionCount(login) : 0;
  }
  uint32_t UsedSlots(const GXCacheKey& key) {
    Held hold(*this);
    Item* item = Find(key);
    return item ? static_cast<uint32_t>(item->UsedSlots()) : 0;
  }
  uint32_t UsedSlots() {
    Held hold(*this);
    uint32_t n = 0;
    for (const auto& [hash, item] : m_items) n += static_cast<uint32_t>(item->UsedSlots());
    return n;
  }
  // The item's dead mark; nothing without an item.
  void SetDeadMark(const GXCacheKey& key, bool dead) {
    Held hold(*this);
    if (Item* item = Find(key)) item->SetDeadMark(dead);
  }
  bool DeadMark(const GXCacheKey& key) {
    Held hold(*this);
    Item* item = Find(key);
    return item && item->DeadMark();
  }

  // The user goes while connections may still be out: every free entry is
  // closed, items left empty are dropped, and the others keep nothing given
  // back from now on (no free entry, no thread's slot): each connection
  // closes at its return.
  void Retire() {
    ForceAll();
    Held hold(*this);
    m_shared->EndAllReservations();
    for (auto& [hash, item] : m_items) {
      // The kit's own setters: the lock is held already.
      item->BaseItem::SetThreshold("cache_users_per_db", 0);
      item->BaseItem::SetThreshold("cache_free_entries", 0);
    }
  }

  // Without the lock: the calling thread's slot, when the connection it has
  // out on the slot's reservation (s->conn) is `item`'s connection in
  // `slot`; else null. (Only the calling thread writes its slot's
  // connection.)
  Slot* ReservedOut(const BaseItem* item, uint32_t slot) {
    Slot* s = m_shared->Mine();
    if (!s || s->item != item || s->state.load(std::memory_order_relaxed) != Slot::kInUse) return nullptr;
    Conn* c = s->conn;
    return c && c->CacheEntry().slot == slot ? s : nullptr;
  }

  // Closes every connection still cached, the threads' parked ones too
  // (the module goes).
  void Clear() {
    Table items;
    {
      Held hold(*this);
      m_shared->EndAllReservations();
      items.swap(m_items);
    }
  }

 private:
  using Table = std::multimap<size_t, std::unique_ptr<Item>>;  // by the keys' hashes

  // The keys of the items now, for a walk that takes the lock per item.
  std::vector<GXCacheKey> Keys() {
    std::vector<GXCacheKey> keys;
    Held hold(*this);
    keys.reserve(m_items.size());
    for (const auto& [hash, item] : m_items) keys.push_back(item->CacheKey());
    return keys;
  }

  typename Table::iterator Locate(const GXCacheKey& key) {
    for (auto it = m_items.lower_bound(key.hash); it != m_items.end() && it->first == key.hash; ++it)
      if (it->second->Key() == key.text) return it;
    return m_items.end();
  }

  Module* const m_module;
  const std::shared_ptr<Shared> m_shared;  // the lock, the graveyard, the threads' slots
  Table m_items;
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
