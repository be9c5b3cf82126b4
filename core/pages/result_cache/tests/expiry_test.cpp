// How results age and leave: least-recently-used removal at the size limit,
// the four behaviours of the time-out word on a driven clock, and the
// refresh sweep.
#include "reposit_test_support.h"

using namespace repotest;

namespace {

// Stores results under each kind of time-out word, moves the clock by hand and checks which of
// them are still found. The words share the same 30 seconds, so differences in behaviour come from
// the flag bits alone. StoreK and Hit work on results numbered by k. Hit is a real lookup with
// effects of its own: it can renew a sliding expiry or drop an expired result, so the order of the
// checks is part of each test.
constexpr uint32_t kSliding30 = 30;
constexpr uint32_t kFixed30 = GX_REPOSIT_TIMEOUT_FIXED | 30;
// This word and the next still carry 30 seconds, so ignoring the flag would show up as an expiry.
constexpr uint32_t kStatic = GX_REPOSIT_TIMEOUT_STATIC | 30;
constexpr uint32_t kNoExpiry = GX_REPOSIT_TIMEOUT_NOEXPIRY | 30;

class Expiry : public CacheFixture {
 protected:
  bool StoreK(int k, uint32_t word, uint32_t limit = 10) {
    return Store(List({{"k", k}}).get(), Output("k", word, limit, ("run" + std::to_string(k)).c_str()).get());
  }
  // Lookup gives an empty text for a miss, so this works only for results whose run text is not
  // empty; StoreK's begins with "run".
  bool Hit(int k) { return !Lookup(List({{"k", k}}).get()).empty(); }
  // Counts log records, not results: a sweep that drops two results writes one record.
  size_t ExpiredRecords() { return log->RecordsOf(GXMSG_REPOSIT_EXPIRED).size(); }
};

TEST_F(Expiry, TheSizeLimitRemovesTheLeastRecentlyUsedOrUnderFixedExpiryTheOldestStored) {
  struct Case {
    uint32_t word;
    int evicted;  // of keys 1 and 2, after 1 was hit and 3 was added
    int kept;
  };
  const Case cases[] = {{kSliding30, 2, 1}, {kNoExpiry, 2, 1}, {kFixed30, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time-out word 0x" << std::hex << c.word);
    // Starts each round without an entry, so that it is made anew with this round's time-out word.
    cache->DeleteEntry(&kAppLogic);
    ASSERT_TRUE(StoreK(1, c.word, 2));
    ASSERT_TRUE(StoreK(2, c.word, 2));
    // Makes 2 the least recently used. The clock stands still in this test, so the order of use
    // cannot come from clock times.
    ASSERT_TRUE(Hit(1));
    ASSERT_TRUE(StoreK(3, c.word, 2));
    EXPECT_EQ(Count(), 2u);
    EXPECT_FALSE(Hit(c.evicted));
    EXPECT_TRUE(Hit(c.kept));
    EXPECT_TRUE(Hit(3));
  }
  // Nine results were stored over the three rounds, three were evicted and four went with the two
  // deleted entries, which leaves 2.
  EXPECT_EQ(cache->EntryCount(), 2u) << "every insertion and removal is counted";
}

TEST_F(Expiry, SlidingExpiryRunsFromTheLastHit) {
  ASSERT_TRUE(StoreK(1, kSliding30));
  Advance(20);
  EXPECT_TRUE(Hit(1));
  // The clock is now at 50 and the last hit was at 20. A lookup exactly 30 s later still hits and
  // restarts the time, so the next one, at 81, is 31 s late and misses.
  Advance(30);
  EXPECT_TRUE(Hit(1)) << "50 s after storing, 30 s after the last hit";
  Advance(31);
  EXPECT_FALSE(Hit(1));
  EXPECT_EQ(Count(), 0u) << "the expired result was dropped by the lookup";
  ASSERT_EQ(ExpiredRecords(), 1u);
  EXPECT_NE(log->RecordsOf(GXMSG_REPOSIT_EXPIRED)[0].text.find('1'), std::string::npos);
}

TEST_F(Expiry, FixedExpiryRunsFromStoringHoweverOftenTheResultIsHit) {
  ASSERT_TRUE(StoreK(1, kFixed30));
  // Hits at 10, 20 and 30 s; under a sliding time-out the last would carry the result to 60.
  for (int i = 0; i < 3; ++i) {
    Advance(10);
    EXPECT_TRUE(Hit(1));
  }
  Advance(1);
  EXPECT_FALSE(Hit(1)) << "31 s after it was stored";
}

TEST_F(Expiry, NoExpiryAndStaticResultsNeverExpire) {
  ASSERT_TRUE(StoreK(1, kNoExpiry));
  // The output stored below brings no criteria or time-out word of its own, so the entry must
  // exist first to supply them.
  ASSERT_EQ(cache->CreateEntry(&kOtherAppLogic, kStatic, 10, "k"), GX_OK);
  ASSERT_TRUE(Store(List({{"k", 1}}).get(), List({{"run", "static"}}).get(), kOtherAppLogic))
      << "an output without a policy is stored under the existing entry";
  Advance(10 * 365 * 24 * 3600);
  cache->Refresh();
  EXPECT_TRUE(Hit(1));
  EXPECT_EQ(Lookup(List({{"k", 1}}).get(), kOtherAppLogic), "static");
  EXPECT_EQ(ExpiredRecords(), 0u);
}

TEST_F(Expiry, AFullStaticTableTakesNoNewResultsButReplacesAStoredOne) {
  ASSERT_TRUE(StoreK(1, kStatic, 2));
  ASSERT_TRUE(StoreK(2, kStatic, 2));
  EXPECT_FALSE(StoreK(3, kStatic, 2)) << "full: not stored, and nothing evicted";
  EXPECT_TRUE(Hit(1));
  EXPECT_TRUE(Hit(2));
  EXPECT_FALSE(Hit(3));

  ASSERT_TRUE(Store(List({{"k", 2}}).get(), Output("k", kStatic, 2, "again").get()));
  EXPECT_EQ(Lookup(List({{"k", 2}}).get()), "again");
  EXPECT_EQ(Count(), 2u);
}

TEST_F(Expiry, RefreshDropsExpiredResultsFromTheOldestEndAndLogsTheirNumber) {
  ASSERT_TRUE(StoreK(1, kSliding30));
  ASSERT_TRUE(StoreK(2, kSliding30));
  Advance(10);
  ASSERT_TRUE(StoreK(3, kSliding30));
  Advance(19);
  cache->Refresh();
  EXPECT_EQ(Count(), 3u) << "nothing has reached its expiry";
  // The clock reaches 30. The sweep drops results 1 and 2 at exactly 30 s, an age at which a
  // lookup still hits. Result 3 was stored at 10 and stays until 40.
  Advance(1);
  ASSERT_EQ(cache->Refresh(), GX_OK);
  EXPECT_EQ(Count(), 1u) << "the two results stored first reached their expiry";
  ASSERT_EQ(ExpiredRecords(), 1u);
  EXPECT_NE(log->RecordsOf(GXMSG_REPOSIT_EXPIRED)[0].text.find('2'), std::string::npos);
  EXPECT_EQ(cache->EntryCount(), 1u);
  EXPECT_TRUE(Hit(3));
}

// Hits record their use without relinking the list: the sweep still finds
// what expired behind a result that was hit.
TEST_F(Expiry, AResultHitSinceItWasStoredIsPassedOverByTheSweep) {
  ASSERT_TRUE(StoreK(1, kSliding30));
  ASSERT_TRUE(StoreK(2, kSliding30));
  Advance(10);
  EXPECT_TRUE(Hit(1));  // now expires at 40
  ASSERT_TRUE(StoreK(3, kSliding30));
  // At 30, result 2 is due but 1 and 3 run until 40. A sweep that stopped at the first live result
  // would stop at 1 and leave 2 behind.
  Advance(20);
  ASSERT_EQ(cache->Refresh(), GX_OK);
  EXPECT_EQ(Count(), 2u) << "2 expired behind 1, which was hit";
  EXPECT_TRUE(Hit(1));
  EXPECT_TRUE(Hit(3));
}

}  // namespace
