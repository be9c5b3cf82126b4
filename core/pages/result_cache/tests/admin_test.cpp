// The cache's administration commands: statistics, and the purges that
// other servers pass on, carried out here without being passed on again.
#include <thread>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "reposit_test_support.h"

namespace {

using namespace repotest;

// Sends the cache administration commands as hand-built request bytes, then checks the result
// code, what is left in the cache and what reached `sender`. The constructor leaves three results
// in two entries: k = 1 and k = 2 under kAppLogic, and k = 1 under kOtherAppLogic. Run wraps the
// bytes in buffers, executes one command and leaves its answer in `outbuf`. Within a test the
// commands build on each other, so the counts expected later depend on the purges before them.
class RepositAdminTest : public CacheFixture {
 protected:
  RepositAdminTest() {
    cache->QueryInterface(IID_IGXAdmin, admin.put_void());
    Store(List({{"k", 1}}).get(), Output("k", 60, 10, "one").get());
    Store(List({{"k", 2}}).get(), Output("k", 60, 10, "two").get());
    Store(List({{"k", 1}}).get(), Output("k", 60, 10, "other").get(), kOtherAppLogic);
  }

  // Runs the command with "inbuf" holding `bytes` (and a 64-byte "outbuf").
  HRESULT Run(unsigned long command, unsigned long flags, const std::vector<uint8_t>& bytes) {
    auto in = NewList();
    auto out = NewList();
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    inbuf->Alloc(bytes.size());
    std::copy(bytes.begin(), bytes.end(), inbuf->GetAddress());
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
    outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    outbuf->Alloc(64);
    // The answer buffer travels in the input list too. It is new for each command, so a test must
    // read it before the next Run.
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
    return static_cast<GXAdmin*>(admin.get())->ExecuteCmd(command, flags, in.get(), out.get(), context.get());
  }
  static std::vector<uint8_t> ClassIdBytes(const GUID& id) {
    std::vector<uint8_t> bytes(16);
    GXhtonGUID(&id, bytes.data());
    return bytes;
  }

  GXPtr<IGXAdmin> admin;
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXBuffer> outbuf;
};

TEST_F(RepositAdminTest, StatisticsGiveTheResultsHeldAndStopAtAnUnknownId) {
  struct Case {
    std::vector<uint16_t> ids;
    HRESULT result;
    std::vector<uint32_t> values;  // the first values of "outbuf"
  };
  // Each id yields one 4-byte value, in request order and without merging repeats: {10, 10}
  // answers 3 twice, the total over both entries. With {10, 11} the first 3 is already written
  // when 11 ends the command, so the error still comes with that value.
  const Case cases[] = {
      {{10, 10}, GX_OK, {3, 3}},
      {{10, 11}, GXE_NOTAVAILABLE, {3, 0}},
      {{}, GX_OK, {0}},
  };
  for (const Case& c : cases) {
    // A 2-byte count, then 2 bytes per id, big-endian: {10, 11} becomes 00 02 00 0a 00 0b.
    std::vector<uint8_t> request(2 + 2 * c.ids.size());
    gx::be::put16(request.data(), static_cast<uint16_t>(c.ids.size()));
    for (size_t i = 0; i < c.ids.size(); ++i) gx::be::put16(request.data() + 2 + 2 * i, c.ids[i]);
    EXPECT_EQ(Run(140, 0, request), c.result) << c.ids.size();
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(gx::be::get32(outbuf->GetAddress() + 4 * i), c.values[i]) << c.ids.size() << " value " << i;
  }
}

TEST_F(RepositAdminTest, ReceivedPurgesAreCarriedOutAndNotPassedOn) {
  // 531: only the result for k = 1.
  auto criteria = List({{"k", 1}});
  GXPtr<IGXMarshal> marshal = criteria.as<IGXMarshal>(IID_IGXMarshal);
  unsigned long size = 0;
  marshal->MarshalSize(&size);
  std::vector<uint8_t> remove = ClassIdBytes(kAppLogic);
  // The request is 16 bytes of class id, a 4-byte big-endian length at offset 16, and the
  // marshaled criteria from offset 20.
  remove.resize(20 + size);
  gx::be::put32(remove.data() + 16, static_cast<uint32_t>(size));
  marshal->Marshal(remove.data() + 20, size);
  EXPECT_EQ(Run(GX_REPOSIT_CMD_REMOVE_RESULT, GXADMIN_FLAG_SPECIFIC, remove), GX_OK);
  EXPECT_EQ(Lookup(List({{"k", 1}}).get()), "");
  EXPECT_EQ(Lookup(List({{"k", 2}}).get()), "two");

  // 530 without the specific flag is not the cache's: nothing is purged.
  EXPECT_EQ(Run(GX_REPOSIT_CMD_PURGE_ENTRY, 0, ClassIdBytes(kAppLogic)), GXE_NOTAVAILABLE);
  // The result for k = 2, which the removal above left in place. Count covers kAppLogic alone, so
  // the one under kOtherAppLogic is not in it.
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Run(GX_REPOSIT_CMD_PURGE_ENTRY, GXADMIN_FLAG_SPECIFIC, ClassIdBytes(kAppLogic)), GX_OK);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(Run(GX_REPOSIT_CMD_DELETE_ENTRY, GXADMIN_FLAG_SPECIFIC, ClassIdBytes(kOtherAppLogic)), GX_OK);
  EXPECT_FALSE(cache->FindEntry(kOtherAppLogic));
  EXPECT_TRUE(sender->calls.empty()) << sender->calls.size() << " passed on";

  // Short or missing data changes nothing.
  EXPECT_EQ(Run(GX_REPOSIT_CMD_PURGE_ENTRY, GXADMIN_FLAG_SPECIFIC, std::vector<uint8_t>(15)), GXE_NOTAVAILABLE);
  std::vector<uint8_t> cut = ClassIdBytes(kAppLogic);
  // The length field promises 9 bytes of criteria but only 2 follow.
  cut.insert(cut.end(), {0, 0, 0, 9, 1, 2});
  EXPECT_EQ(Run(GX_REPOSIT_CMD_REMOVE_RESULT, GXADMIN_FLAG_SPECIFIC, cut), GXE_NOTAVAILABLE);

  // A local purge is passed on as before.
  EXPECT_EQ(cache->PurgeEntry(&kAppLogic), GX_OK);
  ASSERT_EQ(sender->calls.size(), 1u);
  EXPECT_EQ(sender->calls[0].command, GX_REPOSIT_CMD_PURGE_ENTRY);
}

TEST_F(RepositAdminTest, APurgeOfAnotherThreadWhileOneIsReceivedIsStillPassedOn) {
  {
    // Marks purges as received for the thread that made it, for as long as it lives. The other
    // thread is joined inside the block, so its purge surely runs while the mark is set.
    GXRepositReceivedPurge received;
    EXPECT_EQ(cache->PurgeEntry(&kAppLogic), GX_OK);  // this thread's: not passed on
    std::thread other([&] { cache->PurgeEntry(&kOtherAppLogic); });
    other.join();
  }
  ASSERT_EQ(sender->calls.size(), 1u);
  EXPECT_EQ(sender->calls[0].classId, kOtherAppLogic);
}

TEST_F(RepositAdminTest, PurgeAndRefreshWithTheSpecificFlag) {
  EXPECT_EQ(Run(GX_REPOSIT_CMD_REFRESH, GXADMIN_FLAG_SPECIFIC, {}), GX_OK);
  EXPECT_EQ(cache->EntryCount(), 3u);
  // One second past the 60 s time-out the constructor stored with, so the same command that kept
  // all three results now drops them.
  Advance(61);
  EXPECT_EQ(Run(GX_REPOSIT_CMD_REFRESH, GXADMIN_FLAG_SPECIFIC, {}), GX_OK);
  EXPECT_EQ(cache->EntryCount(), 0u);
  Store(List({{"k", 1}}).get(), Output("k", 60, 10, "again").get());
  EXPECT_EQ(Run(GX_REPOSIT_CMD_PURGE, 0, {}), GXE_NOTAVAILABLE);
  EXPECT_EQ(cache->EntryCount(), 1u);
  EXPECT_EQ(Run(GX_REPOSIT_CMD_PURGE, GXADMIN_FLAG_SPECIFIC, {}), GX_OK);
  EXPECT_EQ(cache->EntryCount(), 0u);
}

}  // namespace
