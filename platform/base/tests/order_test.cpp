// Orders: completion, the clients told of it, classes that refuse Cancel or
// free themselves, and waiting for the first of several orders.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/order.h"
#include "gx/ptr.h"

namespace {

// Records each notification it receives.
class RecordingClient final : public IGXNotify {
 public:
  // Lists itself under two ids, so a query for any other interface is left to GXQueryTable to
  // refuse.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXNotify, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long,
                   unsigned long value) override {
    // The call is recorded before the release, since the release may free the order. The stored
    // source holds no reference, so afterwards it is good only for comparing addresses.
    calls.push_back({source, kind, a, value});
    if (dropOnNotify) dropOnNotify->Release();
    // Cleared so that a second notification cannot release the same reference again.
    dropOnNotify = nullptr;
    return GX_OK;
  }
  unsigned long Refs() const { return m_ref.RefCount(); }

  struct Call {
    IGXObject* source;
    unsigned long kind, status, value;
  };
  std::vector<Call> calls;
  IGXOrder* dropOnNotify = nullptr;  // a client that lets go of the order when told

 private:
  ~RecordingClient() = default;
  GXBasic m_ref;
};

// Adopt takes over the reference a new object starts with, so Refs() reads 1 until an order adds
// its own.
GXPtr<RecordingClient> NewClient() { return GXPtr<RecordingClient>::Adopt(new RecordingClient()); }
GXPtr<GXOrder> NewOrder() { return GXPtr<GXOrder>::Adopt(new GXOrder()); }

// Starts from 99, so a GetState that succeeded without writing would show up as 99. A null status
// is passed straight on and must be accepted.
unsigned long StateOf(IGXOrder* order, unsigned long* status = nullptr) {
  unsigned long state = 99;
  EXPECT_EQ(order->GetState(&state, status), GX_OK);
  return state;
}

TEST(OrderTest, DoneCompletesOnceAndTellsEveryClientOnce) {
  auto order = NewOrder();
  auto early = NewClient();
  ASSERT_EQ(order->AddClient(early.get(), 11), GX_OK);
  // One reference is the test's, the other the order's, which it gives up once the client has been
  // told.
  EXPECT_EQ(early->Refs(), 2u);
  EXPECT_EQ(StateOf(order.get()), GXORDER_PENDING);

  ASSERT_EQ(order->Done(0x80160002), GX_OK);
  unsigned long status = 0;
  EXPECT_EQ(StateOf(order.get(), &status), GXORDER_DONE);
  EXPECT_EQ(status, 0x80160002u);
  ASSERT_EQ(early->calls.size(), 1u);
  EXPECT_EQ(early->calls[0].source, static_cast<IGXObject*>(order.get()));
  EXPECT_EQ(early->calls[0].kind, GXORDER_NOTIFY_DONE);
  EXPECT_EQ(early->calls[0].status, 0x80160002u);
  EXPECT_EQ(early->calls[0].value, 11u);
  EXPECT_EQ(early->Refs(), 1u) << "a told client is let go";

  // Status 0 differs from the first one, so an overwrite by the second Done would be visible
  // below.
  EXPECT_EQ(order->Done(0), GXE_NOTAVAILABLE);
  EXPECT_EQ(StateOf(order.get(), &status), GXORDER_DONE);
  EXPECT_EQ(status, 0x80160002u) << "the first completion stands";
  EXPECT_EQ(early->calls.size(), 1u);

  auto late = NewClient();
  // The late client is told before AddClient returns, so the next line can check without waiting.
  ASSERT_EQ(order->AddClient(late.get(), 22), GX_OK);
  ASSERT_EQ(late->calls.size(), 1u) << "a client added after completion is told at once";
  EXPECT_EQ(late->calls[0].value, 22u);
  EXPECT_EQ(order->AddClient(nullptr, 0), GXE_POINTER);
}

TEST(OrderTest, CancelCompletesThePendingOrderUnlessTheClassRefuses) {
  auto order = NewOrder();
  EXPECT_EQ(order->Cancel(), GX_OK);
  unsigned long status = 0;
  EXPECT_EQ(StateOf(order.get(), &status), GXORDER_DONE);
  EXPECT_EQ(status, GXE_NOTAVAILABLE);
  EXPECT_EQ(order->Cancel(), GXE_NOTAVAILABLE);

  // The form operations use: Cancel refused, freed through Delete.
  static int deleted = 0;
  // A local class cannot use the function's automatic variables, which is why the counter it
  // raises is static.
  struct OperationOrder final : GXOrder {
    HRESULT Cancel() override { return GXE_NOTAVAILABLE; }
    // The last release ends here, so the override has to free the object itself.
    void Delete() override {
      ++deleted;
      delete this;
    }
  };
  auto op = GXPtr<GXOrder>::Adopt(new OperationOrder());
  EXPECT_EQ(op->Cancel(), GXE_NOTAVAILABLE);
  EXPECT_EQ(StateOf(op.get()), GXORDER_PENDING);
  op.reset();
  EXPECT_EQ(deleted, 1);
}

TEST(OrderTest, ClientMayDropTheLastReferenceWhileBeingTold) {
  // Held by a raw pointer because the client will release the only reference; a GXPtr here would
  // release it a second time.
  GXOrder* order = new GXOrder();
  auto client = NewClient();
  order->AddClient(client.get(), 0);
  client->dropOnNotify = order;  // the order's only reference
  // The order is freed during this call, yet Done must still return its result. Nothing may touch
  // the order afterwards.
  EXPECT_EQ(order->Done(0), GX_OK);
  EXPECT_EQ(client->calls.size(), 1u);
}

TEST(OrderTest, WaitReturnsTheFirstOrderThatCompletes) {
  auto a = NewOrder();
  auto b = NewOrder();
  // The null entry is skipped but keeps its place, so b is reported as index 2, not 1.
  IGXOrder* orders[] = {a.get(), nullptr, b.get()};
  std::thread completer([&] {
    // The delay lets the wait normally begin first. If b completed earlier, the expected index
    // would be the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b->Done(0);
  });
  unsigned long index = 99;
  EXPECT_EQ(GXWaitForOrder(orders, 3, &index, GX_WAIT_FOREVER), GX_OK);
  EXPECT_EQ(index, 2u);
  completer.join();

  // Only a is waited for, and it never completes. On a timeout index becomes the count passed in,
  // here 1, replacing the 2 from before.
  EXPECT_EQ(GXWaitForOrder(orders, 1, &index, 10), GXE_NOTAVAILABLE) << "time ran out";
  EXPECT_EQ(index, 1u);
  IGXOrder* none[] = {nullptr};
  // With nothing but null entries the call must return despite the endless wait, or the test would
  // hang.
  EXPECT_EQ(GXWaitForOrder(none, 1, &index, GX_WAIT_FOREVER), GXE_NOTAVAILABLE);
  EXPECT_EQ(GXWaitForOrder(orders, 3, nullptr, 0), GXE_POINTER);
}

}  // namespace
