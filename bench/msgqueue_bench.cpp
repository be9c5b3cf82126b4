// GXMsgQueue beside a std::mutex / std::condition_variable / std::deque
// queue, in one run: writers put 64-byte messages, one reader gets them.
// Both queues carry the same heap message (a GXMsg with a 64-byte payload),
// made by the writer and deleted by the reader. Each iteration moves
// kBatch messages from 1 or 4 writer threads to the reader.
#include <benchmark/benchmark.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "gx/msgqueue.h"

namespace {

constexpr int kBatch = 20000;

struct Payload final : GXMsg {
  std::array<char, 64> bytes{};
};

// The plain queue it is measured against.
class StdQueue {
 public:
  void Put(GXMsg* m) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_items.push_back(m);
    }
    m_ready.notify_one();
  }
  GXMsg* Get() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_ready.wait(hold, [&] { return !m_items.empty(); });
    GXMsg* m = m_items.front();
    m_items.pop_front();
    return m;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<GXMsg*> m_items;
};

template <class PutFn, class GetFn>
void MoveBatch(int writers, PutFn put, GetFn get) {
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&, w] {
      const int mine = kBatch / writers + (w < kBatch % writers ? 1 : 0);
      for (int i = 0; i < mine; ++i) put(new Payload);
    });
  for (int i = 0; i < kBatch; ++i) {
    GXMsg* m = get();
    benchmark::DoNotOptimize(m);
    delete m;
  }
  for (auto& t : threads) t.join();
}

void BM_GXMsgQueue(benchmark::State& state) {
  GXMsgQueue queue(nullptr, new GXFIFO(GXFIFO_OWNS), new GXFIFO(GXFIFO_OWNS));
  queue.Open();
  GXMsgReader* reader = nullptr;
  queue.RegisterReader(&reader);
  for (auto _ : state)
    MoveBatch(
        static_cast<int>(state.range(0)), [&](GXMsg* m) { queue.Put(m); },
        [&] {
          GXMsg* m = nullptr;
          queue.Get(reader, &m);
          return m;
        });
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_StdQueue(benchmark::State& state) {
  StdQueue queue;
  for (auto _ : state)
    MoveBatch(static_cast<int>(state.range(0)), [&](GXMsg* m) { queue.Put(m); }, [&] { return queue.Get(); });
  state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_GXMsgQueue)->ArgName("writers")->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_StdQueue)->ArgName("writers")->Arg(1)->Arg(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
