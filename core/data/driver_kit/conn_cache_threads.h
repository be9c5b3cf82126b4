// The connection cache's per-thread part. A thread that gives back a
// connection may keep it in a slot of its own, reserved for it, and take it
// again without the cache lock: the common case of a thread that uses one
// connection at a time then touches no cache line another thread writes.
//
// A slot's one shared field is `state`: no reservation, the reserved
// connection in use, or the reserved connection parked (free, reference
// count 0). Its thread moves it between "in use" and "parked" without the
// lock; everybody else changes it under the cache lock only, and only to "no
// reservation" (claiming a parked connection, or ending the reservation of
// one in use, whose give-back then goes the locked way). One atomic exchange
// decides who has a parked connection, so it is never handed out twice.
//
// A reservation counts against the item's free limit while it lasts, so the
// item's free entries (its own list and the parked ones) never pass it. The
// item sees every parked connection: the cleaner closes idle ones, stealing
// and the free count include them, another thread may take one, and a thread
// that ends gives its connection back to the item's list.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

template <class Module, class Conn>
class GXCacheItem;

// One thread's slot in one cache.
template <class Module, class Conn>
struct alignas(64) GXConnCacheThreadSlot {
  static constexpr uintptr_t kNone = 0;    // no reservation
  static constexpr uintptr_t kInUse = 1;   // the reserved connection is out
  // kNone, kInUse, or the parked connection (a Conn*).
  std::atomic<uintptr_t> state{kNone};
  // Written by the slot's thread under the cache lock when it reserves; the
  // lock holders read `item`, the thread its own copies of the hashes (for
  // its checks before it claims, when the item may be gone already).
  GXCacheItem<Module, Conn>* item = nullptr;
  Conn* conn = nullptr;
  size_t keyHash = 0;
  size_t loginHash = 0;
};

// What a cache and the threads that used it share: the cache lock, the
// connections to close once it is given back, and the threads' slots. A
// thread's slots outlive neither it nor (as reservations) the cache.
template <class Module, class Conn>
class GXConnCacheShared : public std::enable_shared_from_this<GXConnCacheShared<Module, Conn>> {
 public:
  using Slot = GXConnCacheThreadSlot<Module, Conn>;

  std::mutex lock;               // the cache lock
  std::vector<Conn*> graveyard;  // closed after the lock is given back
  std::vector<Slot*> slots;      // every live thread's slot (under the lock)

  // The calling thread's slot, or null. No lock.
  Slot* Mine() {
    if (t_ended) return nullptr;
    for (const Own& o : Threads().own)
      if (o.shared.get() == this) return o.slot.get();
    return nullptr;
  }

  // The calling thread's slot, made on first use; null once the thread
  // ends (a connection released by a later thread-end destructor goes the
  // locked way). Under the lock.
  Slot* MakeMine() {
    if (t_ended) return nullptr;
    if (Slot* s = Mine()) return s;
    std::vector<Own>& own = Threads().own;
    // Slots of caches gone are no longer registered anywhere: let them go.
    std::erase_if(own, [](const Own& o) { return !o.shared->m_open.load(std::memory_order_acquire); });
    own.push_back({this->shared_from_this(), std::make_unique<Slot>()});
    slots.push_back(own.back().slot.get());
    return slots.back();
  }

  // Ends the reservation of `s`; a parked connection goes back to its item's
  // list of free entries. Under the lock.
  void EndReservation(Slot* s) {
    const uintptr_t v = s->state.exchange(Slot::kNone, std::memory_order_acq_rel);
    if (v != Slot::kNone) s->item->ReservationEnded(s, v == Slot::kInUse ? nullptr : reinterpret_cast<Conn*>(v));
  }
  void EndAllReservations() {
    for (Slot* s : slots) EndReservation(s);
  }

  // The cache goes (its items are gone): threads that end later find
  // nothing to give back.
  void Close() {
    std::lock_guard hold(lock);
    EndAllReservations();
    slots.clear();
    m_open.store(false, std::memory_order_release);
  }

 private:
  struct Own {
    std::shared_ptr<GXConnCacheShared> shared;
    std::unique_ptr<Slot> slot;
  };
  // A thread's slots, in every cache it gave a connection back to; a thread
  // that ends gives its parked connections back.
  struct ThreadOwn {
    std::vector<Own> own;
    ~ThreadOwn() {
      t_ended = true;
      for (Own& o : own) o.shared->Leave(o.slot.get());
    }
  };
  static inline thread_local bool t_ended = false;
  static ThreadOwn& Threads() {
    static thread_local ThreadOwn t;
    return t;
  }
  void Leave(Slot* s) {
    std::lock_guard hold(lock);
    if (!m_open.load(std::memory_order_relaxed)) return;
    EndReservation(s);
    std::erase(slots, s);
  }

  std::atomic<bool> m_open{true};
};
