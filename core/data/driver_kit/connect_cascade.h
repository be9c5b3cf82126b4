// The connect cascade of the classic drivers, over the connection cache:
//   1 a free cached connection of the same user      "[cached connection]"
//   2 a new connection                                "[new connection]"
//   3 a free one, or room won by closing another user's free one   "[queue time out]"
//   4 a new connection                                "[stealing only]"
//   5 as 3, and else a wait in the item's queue       "[queue time out]"
//   6 a last new connection                           "[stealing/queuing]"
// Flag 0x1 skips step 1 and the connection limit and stops after step 2;
// flag 0x8 stops after step 2. A step that ends the cascade (a failure, or
// the last step) is reported once through the caller's `failed` with its
// label.
//
// The database connect (the driver's `open`) runs outside the cache lock;
// the item counts it in flight, so CacheMaxConn and the waiters' order hold
// meanwhile, and a cache hit is served while another logon runs.
//
// What the cascade asks of its module:
//   GXCacheTable<Module, Conn, ...>& ConnCache();
//   uint64_t CascadeNowMs() const;                   // the clock of the wait
//   GXPtr<IGXEventMgr> EventMgr() const;
//   uint32_t CascadeGiveUpSeconds(int32_t driver) const;
//   GXCacheItemSizes CascadeItemSizes(int32_t driver) const;
//   void CascadeWaitLog(int32_t driver, bool noEvent, uint32_t giveUpSeconds);
// and of its caller:
//   open(Conn** out) -> HRESULT   GX_OK with a new connection (count 1);
//                                 GXE_CONNECT_NOTHING when the database is
//                                 busy (the cascade goes on); else a failure
//   failed(const char* label)     the record of a cascade that ends in failure
#pragma once

#include <chrono>
#include <cstdint>
#include <iterator>
#include <thread>
#include <type_traits>
#include <utility>

#include "driver_kit/cache_table.h"
#include "gx/eventmgr.h"
#include "gx/ptr.h"
#include "gx/results.h"

// Nothing found in the cache, or no room for another connection.
constexpr HRESULT GXE_CONNECT_NOTHING = 0x80240019;
constexpr unsigned long GX_CONNECT_NOCACHE = 0x1;
constexpr unsigned long GX_CONNECT_ONCE = 0x8;

// The first size, free limit and users per data source of a new item.
struct GXCacheItemSizes {
  uint32_t initSlots;
  int32_t freeSlots;
  uint32_t usersPerDataSource;
};

template <class Module, class Conn>
class GXConnectCascade {
 public:
  using Cache = std::remove_reference_t<decltype(std::declval<Module&>().ConnCache())>;
  using Item = typename Cache::Item;

  GXConnectCascade(Module* module, const GXCacheKey& key, const GXCacheLogin& login, int32_t driver)
      : m_module(module), m_cache(module->ConnCache()), m_key(key), m_login(login), m_driver(driver) {}

  template <class Open, class Failed>
  HRESULT Run(unsigned long flags, Open&& open, Failed&& failed, Conn** out) {
    *out = nullptr;
    struct Step {
      bool connect;
      bool steal, wait;
      const char* label;
    };
    static constexpr Step kSteps[] = {
        {false, false, false, "[cached connection]"}, {true, false, false, "[new connection]"},
        {false, true, false, "[queue time out]"},     {true, false, false, "[stealing only]"},
        {false, true, true, "[queue time out]"},      {true, false, false, "[stealing/queuing]"},
    };
    for (size_t i = 0; i < std::size(kSteps); ++i) {
      const Step& s = kSteps[i];
      if (i == 0 && (flags & GX_CONNECT_NOCACHE)) continue;
      Conn* conn = nullptr;
      const HRESULT hr = s.connect ? Connect(flags, open, &conn) : CheckConnCache(s.steal, s.wait, &conn);
      if (hr == GX_OK && conn) {
        *out = conn;
        return GX_OK;
      }
      const bool last = i == std::size(kSteps) - 1 || (i == 1 && (flags & (GX_CONNECT_NOCACHE | GX_CONNECT_ONCE)));
      if (hr != GXE_CONNECT_NOTHING || last) {
        failed(s.label);
        return hr;
      }
    }
    return GXE_CONNECT_NOTHING;
  }

  // A free cached connection (of this login; with `steal` room won from
  // another's), else with `wait` one handed back within the give-up time.
  HRESULT CheckConnCache(bool steal, bool wait, Conn** out) {
    // The connection this thread gave back last, without the cache lock.
    if ((*out = m_cache.TakeLocal(m_key, m_login))) return GX_OK;
    auto hold = m_cache.Hold();
    Item* item = m_cache.Find(m_key);
    if (!item) return GXE_CONNECT_NOTHING;
    if (!item->QueueExists()) {
      if ((*out = item->GetFreeEntry(m_login, steal))) return GX_OK;
      if (!wait) return GXE_CONNECT_NOTHING;
    }
    // Others wait already, or nothing is free: wait in the queue, once.
    const uint32_t giveUp = m_module->CascadeGiveUpSeconds(m_driver);
    const uint64_t deadline = m_module->CascadeNowMs() + giveUp * 1000ull;
    HRESULT result = GXE_CONNECT_NOTHING;
    GXPtr<IGXEventMgr> events = m_module->EventMgr();
    while (m_module->CascadeNowMs() < deadline) {
      const unsigned long remaining = static_cast<unsigned long>((deadline - m_module->CascadeNowMs() + 999) / 1000);
      GXPtr<IGXEvent> event;
      if (!events || events->CreateTimer(GX_TIMER_ONCE, remaining, nullptr, event.put()) != GX_OK || !event) {
        m_module->CascadeWaitLog(m_driver, true, giveUp);
        result = GXE_OUTOFMEMORY;
        hold.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hold.Relock();
        continue;
      }
      m_module->CascadeWaitLog(m_driver, false, giveUp);
      tagGXCacheWaitEl* el = item->EnqueueConnRequest(event.get(), false, m_login);
      hold.Unlock();
      unsigned long mask = 0;
      event->GetMask(&mask);
      event->Get(1, &mask);
      event.reset();
      hold.Relock();
      item = m_cache.Find(m_key);  // the element is freed with its item otherwise
      if (item && (*out = item->DequeueConnRequest(el))) return GX_OK;
      return GXE_CONNECT_NOTHING;
    }
    return result;
  }

  // A new connection through `open`, counted in flight in its item (made for
  // the first connection of a key) and added to it when it is made.
  template <class Open>
  HRESULT Connect(unsigned long flags, Open& open, Conn** out) {
    *out = nullptr;
    Item* item;
    {
      auto hold = m_cache.Hold();
      item = m_cache.Find(m_key);
      if (item && !(flags & GX_CONNECT_NOCACHE) && item->CheckMaxConn()) return GXE_CONNECT_NOTHING;
      if (!item) {
        const GXCacheItemSizes sizes = m_module->CascadeItemSizes(m_driver);
        item = m_cache.Create(m_key, sizes.initSlots, sizes.freeSlots, sizes.usersPerDataSource, m_driver);
      }
      item->BeginConnect();
    }
    Conn* conn = nullptr;
    const HRESULT hr = open(&conn);
    auto hold = m_cache.Hold();
    item->EndConnect();
    if (hr == GX_OK && conn) {
      item->AddEntry(conn);
      *out = conn;
      return GX_OK;
    }
    m_cache.DropIfUnused(m_key);
    return hr == GX_OK ? GXE_OUTOFMEMORY : hr;
  }

 private:
  Module* const m_module;
  Cache& m_cache;
  const GXCacheKey& m_key;
  const GXCacheLogin& m_login;
  const int32_t m_driver;
};
