// Get and Add from 16 threads at once over caches of each kind, with
// refreshes, purges and a moving clock in between: every hit must be the
// result stored for its own key, and the counts must add up afterwards.
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "reposit_test_support.h"

using namespace repotest;

namespace {

GUID AppLogic(int n) {
  GUID id = kAppLogic;
  id.Data4[7] = static_cast<uint8_t>(0x40 + n);
  return id;
}

class Concurrency : public CacheFixture {};

TEST_F(Concurrency, SixteenThreadsGetAndAddWithoutMixingOrLosingResults) {
  cache->SetFlushSender(nullptr);
  // Sliding with evictions, fixed, no expiry, and a static table that fills up.
  const uint32_t words[] = {20, GX_REPOSIT_TIMEOUT_FIXED | 20, GX_REPOSIT_TIMEOUT_NOEXPIRY | 20,
                            GX_REPOSIT_TIMEOUT_STATIC | 20};
  const uint32_t limits[] = {8, 64, 64, 24};
  constexpr int kThreads = 16;
  constexpr int kRounds = 3000;
  constexpr int kKeys = 40;

  std::atomic<int> wrongHits{0};
  std::atomic<int> hits{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const int kind = (i + t) % 4;
        const int key = (i * 7 + t) % kKeys;
        const GUID id = AppLogic(kind);
        const std::string run = "key" + std::to_string(key);
        GXPtr<IGXValList> inputs = List({{"k", key}, {"noise", t}});
        GXPtr<IGXObject> out;
        char hit = 0;
        cache->Get(&id, inputs.get(), out.put(), &hit);
        if (hit) {
          ++hits;
          if (RunOf(out.get()) != run) ++wrongHits;
        } else {
          char added = 0;
          cache->Add(&id, inputs.get(), Output("k", words[kind], limits[kind], run.c_str()).get(), &added);
        }
      }
    });
  }
  std::thread housekeeping([&] {
    for (int i = 0; !stop; ++i) {
      cache->Refresh();
      if (i % 7 == 0) {
        const GUID id = AppLogic(i % 4);
        cache->PurgeEntry(&id);
      }
      if (i % 3 == 0) clock->Advance(std::chrono::seconds(1));
      std::this_thread::yield();
    }
  });
  for (std::thread& t : threads) t.join();
  stop = true;
  housekeeping.join();

  EXPECT_EQ(wrongHits.load(), 0);
  EXPECT_GT(hits.load(), 0);
  uint32_t held = 0;
  for (int kind = 0; kind < 4; ++kind) {
    GXPtr<GXRepositEl> entry = cache->FindEntry(AppLogic(kind));
    ASSERT_TRUE(entry);
    EXPECT_LE(entry->Count(), limits[kind]);
    held += entry->Count();
  }
  EXPECT_EQ(cache->EntryCount(), held);
  EXPECT_EQ(cache->Purge(), GX_OK);
  EXPECT_EQ(cache->EntryCount(), 0u);
}

// A log that, while it writes the hit record, has another thread make an
// entry, which takes the table lock exclusively: it can only finish while
// the record is written if the lookup no longer holds the lock.
class LockProbeLog final : public GXEventLogCapture {
 public:
  explicit LockProbeLog(GXReposit* cache) : m_cache(cache) {}
  HRESULT WriteRecord(unsigned long id, long severity, unsigned long flag, const char* text) override {
    if (id == GXMSG_REPOSIT_HIT && !m_probe.valid()) {
      m_probe = std::async(std::launch::async, [this] { return m_cache->CreateEntry(&kOtherAppLogic, 20, 8, "k"); });
      madeWhileWriting = m_probe.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
    return GXEventLogCapture::WriteRecord(id, severity, flag, text);
  }
  HRESULT Probed() { return m_probe.get(); }
  bool madeWhileWriting = false;

 private:
  GXReposit* m_cache;
  std::future<HRESULT> m_probe;
};

TEST_F(Concurrency, TheHitRecordIsWrittenAfterTheTableLockIsReleased) {
  auto probe = GXPtr<LockProbeLog>::Adopt(new LockProbeLog(cache.get()));
  cache->SetEventLog(probe.get());
  ASSERT_TRUE(Store(List({{"k", 1}}).get(), Output("k", 20, 8).get()));
  EXPECT_EQ(Lookup(List({{"k", 1}}).get()), "run");
  EXPECT_TRUE(probe->madeWhileWriting);
  EXPECT_EQ(probe->Probed(), GX_OK);
  EXPECT_EQ(probe->RecordsOf(GXMSG_REPOSIT_HIT).size(), 1u);
  cache->SetEventLog(nullptr);
}

}  // namespace
