// The synchroniser's node expiry and local reads and writes.
//
// Expiry: 100,000 access-timed nodes are made through the module (LOCAL
// mode, on a driven clock), each is touched ten times (an access in a new
// second moves its expiry, as UpdateAccessTime does for every read and
// write), then one CheckTimeout removes them all. Beside it, in the same
// run, the same placements, moves and removals on bare structures:
//   - the module's expiry set (GXDSyncExpiry) alone,
//   - a std::multimap<expiry, node*> with its iterators kept in the nodes,
//   - a hashed timer wheel with 1-second slots (intrusive lists),
//   - the ordered list walked on every insert (at 10,000 nodes: it is
//     quadratic when many entries share an expiry).
// Each reports nanoseconds a touch ("touch_ns"), a placement and a removal.
//
// Local reads and writes: GetData and SetData of a node's two values (the
// write token is this engine's in LOCAL mode), each thread on a node of its
// own, beside a std::shared_mutex-guarded std::unordered_map of value lists
// doing the same copies, on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <list>
#include <map>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dsync_module.h"
#include "dsync_node.h"
#include "dsync_synchroniser.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/thread.h"
#include "gx/value.h"

namespace {

using Clock = std::chrono::steady_clock;

double NsSince(Clock::time_point start, size_t count) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(count);
}

constexpr int kTouches = 10;
constexpr int64_t kTimeout = 600;

void Report(benchmark::State& state, double place, double touch, double expire) {
  state.counters["place_ns"] = place;
  state.counters["touch_ns"] = touch;
  state.counters["expire_ns"] = expire;
}

void BM_ExpiryModule(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    Synchroniser s;
    std::vector<GXPtr<IGXDSyncNode>> nodes;
    nodes.reserve(n);
    auto t0 = Clock::now();
    for (size_t i = 0; i < n; ++i) nodes.push_back(s.Make("n" + std::to_string(i), kTimeout));
    const double place = NsSince(t0, n);
    double touch = 0;
    for (int round = 0; round < kTouches; ++round) {
      s.clock->Advance(std::chrono::seconds(1));
      auto t1 = Clock::now();
      for (auto& node : nodes) s.module->UpdateAccessTime(static_cast<GXDSyncNode*>(node.get()));
      touch += NsSince(t1, n) / kTouches;
    }
    s.clock->Advance(std::chrono::seconds(kTimeout + kTouches + 1));
    auto t2 = Clock::now();
    s.module->CheckTimeout();
    const double expire = NsSince(t2, n);
    if (s.module->TimeoutEntries() != 0) state.SkipWithError("nodes left after the check");
    Report(state, place, touch, expire);
  }
}

// Bare structures: an element per node, moved as a touch moves it.
struct Element {
  int64_t expiry = 0;
  std::multimap<int64_t, Element*>::iterator position;
  GXDSyncTimeoutEntry entry;
  Element* prev = nullptr;  // wheel slot list / ordered list
  Element* next = nullptr;
  size_t slot = 0;
};

template <class Structure>
void RunBare(benchmark::State& state, Structure& structure) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<Element> elements(n);
  int64_t now = 1'700'000'000;
  auto t0 = Clock::now();
  for (Element& e : elements) structure.Place(&e, now + kTimeout);
  const double place = NsSince(t0, n);
  double touch = 0;
  for (int round = 0; round < kTouches; ++round) {
    ++now;
    auto t1 = Clock::now();
    for (Element& e : elements) structure.Move(&e, now + kTimeout);
    touch += NsSince(t1, n) / kTouches;
  }
  now += kTimeout + 1;
  auto t2 = Clock::now();
  size_t expired = structure.ExpireAll(now);
  const double expire = NsSince(t2, n);
  if (expired != n) state.SkipWithError("not every element expired");
  Report(state, place, touch, expire);
}

struct ExpirySet {
  GXDSyncExpiry set;
  void Place(Element* e, int64_t at) { set.Place(&e->entry, at); }
  void Move(Element* e, int64_t at) { set.Move(&e->entry, at); }
  size_t ExpireAll(int64_t now) {
    size_t n = 0;
    while (set.TakeDue(now)) ++n;
    return n;
  }
};

struct MultiMap {
  std::multimap<int64_t, Element*> map;
  void Place(Element* e, int64_t at) { e->position = map.emplace(at, e); }
  void Move(Element* e, int64_t at) {
    map.erase(e->position);
    e->position = map.emplace(at, e);
  }
  size_t ExpireAll(int64_t now) {
    size_t n = 0;
    while (!map.empty() && map.begin()->first <= now) {
      map.erase(map.begin());
      ++n;
    }
    return n;
  }
};

// Slots of one second, hashed by expiry; each slot an intrusive list.
struct Wheel {
  static constexpr size_t kSlots = 4096;
  std::vector<Element*> slots = std::vector<Element*>(kSlots, nullptr);
  int64_t checked = 0;
  void Link(Element* e, int64_t at) {
    e->expiry = at;
    e->slot = static_cast<size_t>(at) % kSlots;
    e->prev = nullptr;
    e->next = slots[e->slot];
    if (e->next) e->next->prev = e;
    slots[e->slot] = e;
  }
  void Unlink(Element* e) {
    if (e->prev) e->prev->next = e->next;
    else slots[e->slot] = e->next;
    if (e->next) e->next->prev = e->prev;
  }
  void Place(Element* e, int64_t at) {
    if (!checked) checked = at - kTimeout;
    Link(e, at);
  }
  void Move(Element* e, int64_t at) {
    Unlink(e);
    Link(e, at);
  }
  size_t ExpireAll(int64_t now) {
    size_t n = 0;
    for (int64_t t = checked; t <= now; ++t) {
      Element** link = &slots[static_cast<size_t>(t) % kSlots];
      while (Element* e = *link) {
        if (e->expiry <= now) {
          Unlink(e);
          ++n;
        } else {
          link = &e->next;
        }
      }
    }
    checked = now + 1;
    return n;
  }
};

// The ordered list: latest expiry at the head, an insert walks from the
// head past every entry that expires at the same time or later.
struct WalkedList {
  Element* head = nullptr;
  Element* tail = nullptr;
  void Insert(Element* e, int64_t at) {
    e->expiry = at;
    Element* after = nullptr;
    Element* at_ = head;
    while (at_ && at_->expiry >= at) {
      after = at_;
      at_ = at_->next;
    }
    e->prev = after;
    e->next = at_;
    if (after) after->next = e;
    else head = e;
    if (at_) at_->prev = e;
    else tail = e;
  }
  void Unlink(Element* e) {
    if (e->prev) e->prev->next = e->next;
    else head = e->next;
    if (e->next) e->next->prev = e->prev;
    else tail = e->prev;
  }
  void Place(Element* e, int64_t at) { Insert(e, at); }
  void Move(Element* e, int64_t at) {
    Unlink(e);
    Insert(e, at);
  }
  size_t ExpireAll(int64_t now) {
    size_t n = 0;
    while (tail && tail->expiry <= now) {
      Unlink(tail);
      ++n;
    }
    return n;
  }
};

template <class Structure>
void BM_ExpiryBare(benchmark::State& state) {
  for (auto _ : state) {
    Structure structure;
    RunBare(state, structure);
  }
}

// ---------------------------------------------------------------------------
// Local reads and writes.

GXPtr<IGXValList> Values(int i) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(list.get(), "user", ("user" + std::to_string(i)).c_str());
  GXVALUE v{};
  v.lVal = i;
  GXSetValList(list.get(), "count", GXVT_I4, v);
  return list;
}

Synchroniser* g_sync = nullptr;
std::vector<GXPtr<IGXDSyncNode>> g_nodes;

void SetUpNodes(const benchmark::State& state) {
  if (state.thread_index() != 0) return;
  g_sync = new Synchroniser();
  for (int i = 0; i < state.threads(); ++i) g_nodes.push_back(g_sync->Make("rw" + std::to_string(i), 0, Values(i).get()));
}
void TearDownNodes(const benchmark::State& state) {
  if (state.thread_index() != 0) return;
  g_nodes.clear();
  delete g_sync;
  g_sync = nullptr;
}

void BM_NodeGetSetData(benchmark::State& state) {
  IGXDSyncNode* node = g_nodes[static_cast<size_t>(state.thread_index())].get();
  GXPtr<IGXValList> update = Values(state.thread_index() + 100);
  int i = 0;
  for (auto _ : state) {
    if (++i % 4 == 0) {
      node->SetData(update.get(), 0);
    } else {
      IGXValList* out = nullptr;
      node->GetData(nullptr, &out);
      benchmark::DoNotOptimize(out);
      if (out) out->Release();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The peer: one map of value lists under a shared_mutex, a key a thread.
std::shared_mutex g_mapMutex;
std::unordered_map<std::string, GXPtr<IGXValList>> g_map;

void SetUpMap(const benchmark::State& state) {
  if (state.thread_index() != 0) return;
  for (int i = 0; i < state.threads(); ++i) g_map["/rw" + std::to_string(i)] = Values(i);
}
void TearDownMap(const benchmark::State& state) {
  if (state.thread_index() == 0) g_map.clear();
}

void CopyInto(IGXValList* from, IGXValList* to) {
  from->ResetPosition();
  char key[256];
  while (from->GetNextKey(key, sizeof key) == GX_OK) {
    GXVAL value{};
    if (from->GetValByRef(key, &value) == GX_OK) to->SetVal(key, &value);
  }
}

void BM_SharedMutexMap(benchmark::State& state) {
  const std::string key = "/rw" + std::to_string(state.thread_index());
  GXPtr<IGXValList> update = Values(state.thread_index() + 100);
  int i = 0;
  for (auto _ : state) {
    if (++i % 4 == 0) {
      std::unique_lock<std::shared_mutex> hold(g_mapMutex);
      CopyInto(update.get(), g_map[key].get());
    } else {
      auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
      std::shared_lock<std::shared_mutex> hold(g_mapMutex);
      CopyInto(g_map.find(key)->second.get(), out.get());
      benchmark::DoNotOptimize(out.get());
    }
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ExpiryModule)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpiryBare<ExpirySet>)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpiryBare<MultiMap>)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpiryBare<Wheel>)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpiryBare<WalkedList>)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeGetSetData)->Setup(SetUpNodes)->Teardown(TearDownNodes)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_SharedMutexMap)->Setup(SetUpMap)->Teardown(TearDownMap)->Threads(1)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
