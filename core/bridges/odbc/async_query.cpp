/*
 * Starts a query that finishes on another thread and gives Java a holder with a result set and an
 * order at once. The result set is a proxy made before the driver's own exists: the driver writes
 * its result set into the proxy's slot, and forwarded calls reach it once the order reads done.
 * The order is attached after AsyncQuery succeeds and before Java sees the proxy, since without it
 * the proxy counts as incomplete.
 */
#include "async_query.h"

#include <new>

#include "driver_kit/result_set_forward.h"
#include "gx/basic.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "jbodbc.h"

namespace gx::jb::odbc {

namespace {

// The result set the driver fills from its own thread; the order tells when.
class PendingResultSet final : public GXResultSetForward<PendingResultSet> {
 public:
  explicit PendingResultSet(IGXObject* callerOwner) : m_callerOwner(GXPtr<IGXObject>::Share(callerOwner)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    // Only the proxy's own interfaces are answered; other ids are not passed on to the driver's
    // result set.
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXResultSet) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXResultSet*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  // Detaches a copy, so the caller gets a reference of its own and m_order stays set.
  HRESULT GetOrder(IGXOrder** out) override {
    if (!out) return GXE_POINTER;
    *out = GXPtr<IGXOrder>(m_order).detach();
    return GX_OK;
  }
  HRESULT CancelOrder(IGXOrder* order) override {
    if (!order) return GXE_POINTER;
    return m_order ? m_order->Cancel() : GXE_NOTAVAILABLE;
  }
  // Reports the order's state, not anything from the driver's result set, so it can be asked while
  // the query is still running.
  HRESULT GetStatus(unsigned long* out) override {
    if (!out) return GXE_POINTER;
    *out = 0;
    return m_order ? m_order->GetState(out, nullptr) : GXE_NOTAVAILABLE;
  }
  HRESULT Flush() override { return Close(0); }

  // m_driver is read only after Complete() says so, as the driver's thread may be writing it until
  // then. Done with an empty slot gives GX_OK without running op.
  template <class Op>
  HRESULT Forward(Op op) {
    if (!Complete()) return GXE_DA_NOTCOMPLETE;
    return m_driver ? op(m_driver) : GX_OK;
  }
  template <class T, class Op>
  HRESULT ForwardOut(T*, Op op) {
    return Forward(op);
  }

  // The driver writes through this address later, so the proxy must still exist at that moment.
  // The reference written there is released by the destructor.
  IGXResultSet** Slot() { return &m_driver; }
  void SetOrder(IGXOrder* order) { m_order = GXPtr<IGXOrder>::Share(order); }

 private:
  ~PendingResultSet() {
    if (m_driver) m_driver->Release();
  }
  // Whether the driver has written its place: the order's state is read
  // under the order's lock, which the driver's completion takes after the
  // write.
  bool Complete() {
    if (!m_order) return false;
    // Starting from pending means a GetState that leaves the value alone is not taken for done.
    unsigned long state = GXORDER_PENDING;
    return m_order->GetState(&state, nullptr) == GX_OK && state == GXORDER_DONE;
  }

  GXBasic m_ref;
  GXPtr<IGXObject> m_callerOwner;  // the owner Java named, kept as long as the result set
  GXPtr<IGXOrder> m_order;
  IGXResultSet* m_driver = nullptr;  // the driver's place, counted
};

GXJavaClassRef g_holder{"com/tavoware/types/asyncQueryIAsyncDAEOp"};
GXJavaClassRef g_resultSet{"com/tavoware/data/ResultSet"};
GXJavaClassRef g_order{"com/tavoware/util/Order"};

// Adopts the reference it is given, so it is released when the GXPtr goes out of scope.
template <class I>
GXPtr<I> Of(jobject o) {
  return GXPtr<I>::Adopt(
      static_cast<I*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(o), shape::Iid<I>::value)));
}

}  // namespace

// Java gets null for each failure checked here; the driver's code is not passed on.
jobject AsyncQuerynative(Hcom_tavoware_types_COM* object, jint flags, jobject query, jobject connProps,
                         jobject parameters, jobject owner) {
  // A C++ exception must not unwind into the JVM, so one such as a failed allocation becomes null.
  try {
    auto async = GXPtr<IGXAsyncDAEOp>::Adopt(
        static_cast<IGXAsyncDAEOp*>(GXJavaGetInterfaceOfSelf(object, IID_IGXAsyncDAEOp)));
    if (!async) return nullptr;
    GXPtr<IGXQuery> q = Of<IGXQuery>(query);
    GXPtr<IGXValList> props = Of<IGXValList>(connProps), params = Of<IGXValList>(parameters);
    GXPtr<IGXObject> callerOwner = Of<IGXObject>(owner);
    // Made before the call because AsyncQuery needs the slot's address.
    auto pending = GXPtr<PendingResultSet>::Adopt(new PendingResultSet(callerOwner.get()));
    GXPtr<IGXOrder> order;
    // Going through uint32_t stops sign extension: flags of -1 become 0xFFFFFFFF even where
    // unsigned long has 64 bits.
    const HRESULT hr = async->AsyncQuery(static_cast<unsigned long>(static_cast<uint32_t>(flags)), q.get(), props.get(),
                                         params.get(), static_cast<IGXResultSet*>(pending.get()), pending->Slot(),
                                         order.put());
    if (hr != GX_OK) return nullptr;
    pending->SetOrder(order.get());
    JNIEnv* env = GXJvmCurrentEnv();
    jobject holder = GXJavaConstructor(g_holder);
    if (!holder) return nullptr;
    jclass cls = env->GetObjectClass(holder);
    jfieldID rsField = env->GetFieldID(cls, "resultSet", "Lcom/tavoware/data/ResultSet;");
    jfieldID orderField = env->GetFieldID(cls, "order", "Lcom/tavoware/util/Order;");
    env->DeleteLocalRef(cls);
    // A failed GetFieldID leaves a Java exception pending; it is cleared so that Java sees only
    // the null.
    if (!rsField || !orderField) {
      env->ExceptionClear();
      env->DeleteLocalRef(holder);
      return nullptr;
    }
    jobject rs = GXJavaConstructorCOM(g_resultSet, static_cast<IGXResultSet*>(pending.get()));
    env->SetObjectField(holder, rsField, rs);
    // Without an order from the driver the holder's field is set to null.
    jobject wrappedOrder = order ? GXJavaConstructorCOM(g_order, order.get()) : nullptr;
    env->SetObjectField(holder, orderField, wrappedOrder);
    return holder;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace gx::jb::odbc
