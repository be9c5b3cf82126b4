// The pooled proxy on a pool of the object pool manager (one object at most,
// no wait): the uses that overlap share one reservation, the object is back
// in the pool after the last use, and "reserve now" holds it until the proxy
// goes, so that nobody else gets it meanwhile.
#include <gtest/gtest.h>

#include "pool_test_support.h"
#include "tet_proxy.h"

namespace {

using pooltest::PoolTest;

struct TETProxyPool : PoolTest {
  IGXObjectPool* OnePool() { return MakePool(pooltest::Settings(1, 0, 0)); }
  GXPtr<pooltest::Requestor> requester = pooltest::Want("");
};

TEST_F(TETProxyPool, UsesShareOneReservationAndTheLastGivesItBack) {
  IGXObjectPool* pool = OnePool();
  auto proxy = GXPtr<TETProxy>::Adopt(new TETProxy(7, requester.get(), pool, "returner", 0, nullptr, nullptr));
  EXPECT_EQ(Reserved(pool), 0u) << "nothing before the first use";
  GXPtr<IUnknown> first, second;
  ASSERT_EQ(proxy->GetCOMProxy(first.put()), GX_OK);
  ASSERT_EQ(proxy->GetCOMProxy(second.put()), GX_OK);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(Reserved(pool), 1u);
  proxy->ReturnCOMProxy();
  EXPECT_EQ(Reserved(pool), 1u) << "one use is left";
  proxy->ReturnCOMProxy();
  EXPECT_EQ(Reserved(pool), 0u) << "back in the pool after the last";
  EXPECT_EQ(Total(pool), 1u);
  GXPtr<IGXPoolObject> other = Reserve(pool, requester.get());
  EXPECT_EQ(static_cast<void*>(static_cast<IUnknown*>(other.get())), static_cast<void*>(first.get()))
      << "the same object, reserved again from the pool";
  pool->ReturnObject(other.get());
}

TEST_F(TETProxyPool, ReservedNowItIsHeldUntilTheProxyGoes) {
  IGXObjectPool* pool = OnePool();
  auto proxy = GXPtr<TETProxy>::Adopt(new TETProxy(7, requester.get(), pool, "returner", 1, nullptr, nullptr));
  EXPECT_EQ(Reserved(pool), 1u);
  for (int i = 0; i < 3; ++i) {
    GXPtr<IUnknown> object;
    ASSERT_EQ(proxy->GetCOMProxy(object.put()), GX_OK);
    proxy->ReturnCOMProxy();
  }
  EXPECT_EQ(Reserved(pool), 1u);
  HRESULT hr = GX_OK;
  EXPECT_FALSE(Reserve(pool, requester.get(), &hr)) << "held by the proxy: none for another";
  EXPECT_NE(hr, GX_OK);
  proxy.reset();
  EXPECT_EQ(Reserved(pool), 0u) << "given back as the proxy goes";
  GXPtr<IGXPoolObject> again = Reserve(pool, requester.get());
  EXPECT_TRUE(again);
  if (again) pool->ReturnObject(again.get());
}

}  // namespace
