// GXWaitForOrder: waiting for the first of several orders through their
// clients, so it works for any IGXOrder, not only GXOrder.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "gx/results.h"

namespace {

// Registered with every order; the first completion wakes the waiter. Orders
// that complete later still find it alive through their own references.
class OrderWaiter final : public IGXNotify {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT OnNotify(IGXObject*, unsigned long, unsigned long, unsigned long, unsigned long) override {
    {
      std::lock_guard lock(m_mutex);
      m_signalled = true;
    }
    m_cv.notify_all();
    return GX_OK;
  }

  void Wait(unsigned long timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (timeoutMs == GX_WAIT_FOREVER) {
      m_cv.wait(lock, [this] { return m_signalled; });
    } else {
      m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; });
    }
  }

 private:
  ~OrderWaiter() = default;

  GXBasic m_ref;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_signalled = false;
};

bool IsDone(IGXOrder* order) {
  unsigned long state = GXORDER_PENDING;
  return order && order->GetState(&state, nullptr) == GX_OK && state == GXORDER_DONE;
}

unsigned long FirstDone(IGXOrder* const* orders, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i)
    if (IsDone(orders[i])) return i;
  return count;
}

}  // namespace

HRESULT GXWaitForOrder(IGXOrder* const* orders, unsigned long count, unsigned long* index,
                       unsigned long timeoutMs) {
  if (!orders || !index) return GXE_POINTER;
  *index = count;
  auto waiter = GXPtr<OrderWaiter>::Adopt(new OrderWaiter());
  bool any = false;
  for (unsigned long i = 0; i < count; ++i) {
    if (!orders[i]) continue;
    any = true;
    orders[i]->AddClient(waiter.get(), i);
  }
  if (!any) return GXE_NOTAVAILABLE;
  waiter->Wait(timeoutMs);
  *index = FirstDone(orders, count);
  return *index < count ? GX_OK : GXE_NOTAVAILABLE;
}
