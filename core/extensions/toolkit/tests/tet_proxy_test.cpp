// The toolkit's proxies: a pooled object reserved on first use, shared by
// the uses that overlap and given back after the last; kept from the start
// when reserved at once; the named and direct forms; resources; and the
// look-up of a proxy by its extension module's id.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/objpool.h"
#include "tet_lock.h"
#include "tet_proxy.h"

namespace {

// A pooled object of the fake pool below.
class Pooled final : public IGXPoolObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetPoolElement(void*) override { return GX_OK; }
  HRESULT GetPoolElement(void** e) override {
    *e = nullptr;
    return GX_OK;
  }
  HRESULT SetPoolObjectDirty() override { return GX_OK; }
  HRESULT IsPoolObjectDirty(char* d) override {
    *d = 0;
    return GX_OK;
  }

 private:
  // Destruction goes through the last Release, since nothing outside the class can delete the
  // object.
  ~Pooled() = default;
  GXBasic m_ref;
};

// A pool of one object that counts what is reserved and given back.
class OnePool final : public IGXObjectPool {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXObjectPool, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ReserveObject(IGXObject*, IGXPoolObject** out) override {
    *out = nullptr;
    // A second reservation is refused at once instead of waiting, so a test sees the failure
    // directly.
    if (out_) return GXE_NOTAVAILABLE;
    out_ = true;
    ++reserved;
    *out = GXPtr<IGXPoolObject>(object).detach();
    return GX_OK;
  }
  HRESULT ReturnObject(IGXPoolObject* o) override {
    // An object that is not out, or not this pool's, is refused before the counter, so a double
    // return cannot raise returned.
    if (!out_ || o != object.get()) return GXE_NOTAVAILABLE;
    out_ = false;
    ++returned;
    return GX_OK;
  }
  bool Out() const { return out_; }
  // The pool keeps its own reference, so each reservation hands out the same object.
  GXPtr<IGXPoolObject> object = GXPtr<IGXPoolObject>::Adopt(new Pooled());
  int reserved = 0, returned = 0;

 private:
  ~OnePool() = default;
  GXBasic m_ref;
  bool out_ = false;
};

// The count of uses runs 1, 2, 1, 0 and then 1, 0, so both reserved and returned end at 2.
TEST(TETProxy, APooledObjectIsReservedOnFirstUseAndGivenBackAfterTheLast) {
  auto pool = GXPtr<OnePool>::Adopt(new OnePool());
  // This pool ignores the requester, so null will do; the 0 after the name puts the reservation
  // off to the first use.
  auto proxy = GXPtr<TETProxy>::Adopt(new TETProxy(7, nullptr, pool.get(), "returner", 0, nullptr, nullptr));
  EXPECT_EQ(pool->reserved, 0) << "nothing before the first use";
  GXPtr<IUnknown> first, second;
  ASSERT_EQ(proxy->GetCOMProxy(first.put()), GX_OK);
  ASSERT_EQ(proxy->GetCOMProxy(second.put()), GX_OK);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(pool->reserved, 1);
  GXPtr<IUnknown> returner;
  // The returner is an ordinary resource, visible under its name while the object is reserved.
  EXPECT_EQ(proxy->GetResource(const_cast<char*>("returner"), returner.put()), GX_OK);
  // This reference must go before the uses end: the object goes back on the returner's last
  // Release, so keeping it would leave the pool's object out after the second ReturnCOMProxy.
  returner.reset();
  proxy->ReturnCOMProxy();
  EXPECT_TRUE(pool->Out()) << "one use is left";
  proxy->ReturnCOMProxy();
  EXPECT_FALSE(pool->Out()) << "back in the pool after the last";
  // The returner left the resources together with the object.
  EXPECT_EQ(proxy->GetResource(const_cast<char*>("returner"), returner.put()), GXE_NOTAVAILABLE);
  GXPtr<IUnknown> third;
  ASSERT_EQ(proxy->GetCOMProxy(third.put()), GX_OK);
  EXPECT_EQ(pool->reserved, 2) << "the next use reserves again";
  proxy->ReturnCOMProxy();
  EXPECT_EQ(pool->returned, 2);
}

// The constructor reserves here, so the count is already 1 before any GetCOMProxy.
TEST(TETProxy, ReservedNowItKeepsItsObjectUntilItGoes) {
  auto pool = GXPtr<OnePool>::Adopt(new OnePool());
  auto proxy = GXPtr<TETProxy>::Adopt(new TETProxy(7, nullptr, pool.get(), "returner", 1, nullptr, nullptr));
  EXPECT_EQ(pool->reserved, 1);
  // Each round takes the uses from 0 to 1 and back to 0. Without the early reservation every round
  // would reserve again, and reserved would grow.
  for (int i = 0; i < 3; ++i) {
    GXPtr<IUnknown> object;
    ASSERT_EQ(proxy->GetCOMProxy(object.put()), GX_OK);
    proxy->ReturnCOMProxy();
  }
  EXPECT_TRUE(pool->Out());
  EXPECT_EQ(pool->reserved, 1);
  // This drops the last reference to the proxy; its destructor clears the resources, and the
  // returner's last Release calls ReturnObject.
  proxy.reset();
  EXPECT_FALSE(pool->Out()) << "given back as the proxy goes";
}

// Failed calls count as uses too: the two failures bring the count to 2, and it must be back at 0
// before the pool is asked again.
TEST(TETProxy, AnEmptyPoolFailsUntilTheUsesAreGivenBack) {
  auto pool = GXPtr<OnePool>::Adopt(new OnePool());
  GXPtr<IGXPoolObject> taken;
  // The object is taken past the proxy, so the proxy finds the pool empty.
  ASSERT_EQ(pool->ReserveObject(nullptr, taken.put()), GX_OK);
  auto proxy = GXPtr<TETProxy>::Adopt(new TETProxy(7, nullptr, pool.get(), "returner", 0, nullptr, nullptr));
  GXPtr<IUnknown> object;
  EXPECT_EQ(proxy->GetCOMProxy(object.put()), GXE_NOTAVAILABLE);
  // The pool could serve again from here, but the first failed use is still counted, so the next
  // call makes it 2 and is refused without asking the pool.
  pool->ReturnObject(taken.get());
  EXPECT_EQ(proxy->GetCOMProxy(object.put()), GXE_NOTAVAILABLE) << "not tried again while a use is out";
  // One return for each failed call, 2 to 1 to 0.
  proxy->ReturnCOMProxy();
  proxy->ReturnCOMProxy();
  EXPECT_EQ(proxy->GetCOMProxy(object.put()), GX_OK);
  proxy->ReturnCOMProxy();
}

TEST(TETProxy, NamedAndDirectFormsAndResources) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto lock = GXPtr<IGXLock>::Adopt(new TETLock());
  context->SetObject("the lock", 0, 0, 0, lock.get(), 0, 0, 0);
  IGXContext* place = nullptr;
  // The proxy gets the address of place, not its value, so a context stored there later is found.
  auto named = GXPtr<TETProxy>::Adopt(new TETProxy(3, "the lock", &place));
  GXPtr<IUnknown> object;
  // The named form counts no uses, so this failure needs no ReturnCOMProxy and the next call looks
  // again at once.
  EXPECT_EQ(named->GetCOMProxy(object.put()), GXE_NOTAVAILABLE) << "no context yet";
  place = context.get();
  GXPtr<IGXLock> asLock;
  ASSERT_EQ(named->GetInterfaceProxy(IID_IGXLock, asLock.put_void()), GX_OK);
  EXPECT_EQ(asLock.get(), lock.get());

  auto extra = GXPtr<IGXLock>::Adopt(new TETLock());
  auto direct = GXPtr<TETProxy>::Adopt(new TETProxy(3, lock.get(), "extra", extra.get()));
  GXPtr<IUnknown> got;
  ASSERT_EQ(direct->GetCOMProxy(got.put()), GX_OK);
  // Both sides are compared as IUnknown pointers, because a base's address need not equal that of
  // the whole object.
  EXPECT_EQ(static_cast<void*>(got.get()), static_cast<void*>(static_cast<IUnknown*>(lock.get())));
  direct->ReturnCOMProxy();
  GXPtr<IUnknown> resource;
  ASSERT_EQ(direct->GetResource(const_cast<char*>("extra"), resource.put()), GX_OK);
  // Null does not erase the entry either: RemoveResource still finds it below.
  EXPECT_EQ(direct->SetResource(const_cast<char*>("extra"), nullptr), GX_OK) << "a null resource does nothing";
  ASSERT_EQ(direct->RemoveResource(const_cast<char*>("extra"), resource.put()), GX_OK);
  EXPECT_EQ(direct->GetResource(const_cast<char*>("extra"), resource.put()), GXE_NOTAVAILABLE);

  // GetWrapperProxy: the proxy of the same module's id only.
  GXPtr<ITETProxy> wrapper;
  EXPECT_EQ(GetWrapperProxy(3, static_cast<ITETProxy*>(direct.get()), wrapper.put()), GX_OK);
  EXPECT_TRUE(wrapper);
  wrapper.reset();
  // Another id is no error: the result is GX_OK with a null proxy, so a caller has to test the
  // pointer as well.
  EXPECT_EQ(GetWrapperProxy(4, static_cast<ITETProxy*>(direct.get()), wrapper.put()), GX_OK);
  EXPECT_FALSE(wrapper);
  // The lock's own QueryInterface gives this code, and GetWrapperProxy passes it on unchanged.
  EXPECT_EQ(GetWrapperProxy(3, lock.get(), wrapper.put()), GXE_CF_NOINTERFACE) << "no proxy at all";
}

}  // namespace
