// Request ids and the request table: ids count up from (0, 0), and two ids
// whose words XOR to the same value are still two entries.
#include "req_test_support.h"

using namespace reqtest;

namespace {

class RequestTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module = StartModule(ctx.context.get());
    manager = NamedManager(module.get());
  }
  // Gives an empty pointer when the id is not in the table; `hr` is for tests that also check the
  // reason.
  GXPtr<IGXRequestAdmin> Find(tagGXRequestID id, HRESULT* hr = nullptr) {
    GXPtr<IGXRequestAdmin> found;
    HRESULT r = manager->GetRequest(nullptr, &id, found.put());
    if (hr) *hr = r;
    return found;
  }
  static tagGXRequestID IdOf(IGXRequestAdmin* request) {
    // The first id is (0, 0), so the 99s keep a GetID that wrote nothing from passing for it.
    tagGXRequestID id{99, 99};
    request->GetID(&id);
    return id;
  }

  ConfigFile config;
  TestContext ctx;
  GXPtr<GXReqModule> module;
  GXPtr<GXReqMgr> manager;
};

TEST_F(RequestTableTest, IdsCountUpAndANonzeroArgumentUsesNone) {
  GXPtr<IGXRequestAdmin> refused;
  // Neither refused call may use up an id: the first request made afterwards must still get (0,
  // 0).
  EXPECT_EQ(manager->NewRequest(IID_INULL, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, refused.put()),
            GXE_NONZERO_ARG);
  EXPECT_EQ(manager->NewRequest(IID_INULL, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr), GXE_POINTER);
  GXPtr<GXRequestAdmin> first = NewRequest(manager.get());
  GXPtr<GXRequestAdmin> second = NewRequest(manager.get());
  EXPECT_EQ(IdOf(first.get()).low, 0u);
  EXPECT_EQ(IdOf(first.get()).high, 0u);
  EXPECT_EQ(IdOf(second.get()).low, 1u);

  // The next id is one 64-bit count split into two words: 0xFFFFFFFF gives (0xFFFFFFFF, 0), and
  // one more gives (0, 1).
  GXReqMgrTestAccess::SetNextRequestId(*manager.get(), 0xFFFFFFFFull);
  GXPtr<GXRequestAdmin> carry = NewRequest(manager.get());
  GXPtr<GXRequestAdmin> carried = NewRequest(manager.get());
  EXPECT_EQ(IdOf(carry.get()).low, 0xFFFFFFFFu);
  EXPECT_EQ(IdOf(carried.get()).low, 0u);
  EXPECT_EQ(IdOf(carried.get()).high, 1u) << "the high word carries";
  for (auto* r : {first.get(), second.get(), carry.get(), carried.get()}) r->Kill(0);
}

TEST_F(RequestTableTest, RequestsWhoseIdWordsXorAlikeKeepTheirOwnEntries) {
  GXReqMgrTestAccess::SetNextRequestId(*manager.get(), 4);  // (4, 0): 4 XOR 0 = 4
  GXPtr<GXRequestAdmin> earlier = NewRequest(manager.get());
  GXReqMgrTestAccess::SetNextRequestId(*manager.get(), (1ull << 32) | 5);  // (5, 1): 5 XOR 1 = 4 as well
  GXPtr<GXRequestAdmin> later = NewRequest(manager.get());

  EXPECT_EQ(Find(IdOf(earlier.get())).get(), static_cast<IGXRequestAdmin*>(earlier.get()))
      << "the later request did not push the earlier one out";
  EXPECT_EQ(Find(IdOf(later.get())).get(), static_cast<IGXRequestAdmin*>(later.get()));

  // Both ids XOR to 4, so removal must compare the whole id: (5, 1) goes and (4, 0) stays.
  later->Kill(0);
  EXPECT_EQ(Find(IdOf(earlier.get())).get(), static_cast<IGXRequestAdmin*>(earlier.get()))
      << "killing one removes only its own entry";
  HRESULT hr = GX_OK;
  EXPECT_FALSE(Find(IdOf(later.get()), &hr));
  EXPECT_EQ(hr, GXE_REQ_NOTFOUND);

  earlier->Kill(0);
  EXPECT_FALSE(Find(IdOf(earlier.get())));
  EXPECT_EQ(manager->GetRequest(nullptr, nullptr, nullptr), GXE_POINTER);
}

TEST_F(RequestTableTest, TheTableHoldsARequestUntilItIsKilled) {
  // A plain pointer that holds no reference; after the inner scope only the table keeps the
  // request alive.
  IGXRequestAdmin* raw = nullptr;
  {
    GXPtr<GXRequestAdmin> request = NewRequest(manager.get());
    raw = request.get();
    raw->AddRef();
    // Release returns the count that is left, so the AddRef and Release pair reads the count, 2,
    // without changing it.
    EXPECT_EQ(raw->Release(), 2u) << "the creator's and the table's";
  }
  // The id is copied now because Kill drops the table's reference, and `raw` must not be used
  // after that.
  tagGXRequestID id = IdOf(raw);
  EXPECT_EQ(Find(id).get(), raw);
  raw->Kill(0);
  EXPECT_FALSE(Find(id));
}

}  // namespace
