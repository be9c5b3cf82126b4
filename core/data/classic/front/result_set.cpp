/*
 * Wraps the result set and order that an execution delivers through DriverSlot and OrderSlot. The
 * order methods here answer from m_order, and the connection's closed state is tested before it.
 * OrderComplete turns GetStatus into the yes or no that Forward needs before it lets a data
 * operation reach the driver.
 */
#include "result_set.h"

#include <new>

#include "data_module.h"
#include "gx/object.h"

GXResultSet* GXResultSet::Make(GXDataModule* module, GXDataConn* conn) {
  auto* rs = new (std::nothrow) GXResultSet(module, conn);
  if (rs && !rs->m_error) {
    rs->Release();
    return nullptr;
  }
  return rs;
}

GXResultSet::GXResultSet(GXDataModule* module, GXDataConn* conn)
    : m_module(GXPtr<GXDataModule>::Share(module)), m_conn(GXPtr<GXDataConn>::Share(conn)) {}

GXResultSet::~GXResultSet() {
  m_error.reset();
  // Both are raw pointers filled through the slots with a counted reference, so no smart pointer
  // gives them back.
  if (m_driver) m_driver->Release();
  if (m_order) m_order->Release();
}

HRESULT GXResultSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXResultSet*>(this)},
                       {&IID_IGXObject, static_cast<IGXResultSet*>(this)},
                       {&IID_IGXResultSet, static_cast<IGXResultSet*>(this)},
                       {&IID_IGXError, m_error.get()}});
}

unsigned long GXResultSet::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

bool GXResultSet::OrderComplete() {
  unsigned long state = 0;
  // A failed state query counts as not complete, so Forward then answers GXE_DA_NOTCOMPLETE and
  // the driver result set stays untouched.
  return GetStatus(&state) == GX_OK && state == GXORDER_DONE;
}

HRESULT GXResultSet::GetOrder(IGXOrder** out) {
  if (!out) return GXE_POINTER;
  if (m_conn->Closed()) return GXE_DA_CLOSED;
  // Without an order the caller gets null and GX_OK, while GetStatus answers GXE_NOTAVAILABLE for
  // the same state.
  if (m_order) m_order->AddRef();
  *out = m_order;
  return GX_OK;
}

HRESULT GXResultSet::CancelOrder(IGXOrder* order) {
  if (!order) return GXE_POINTER;
  if (m_conn->Closed()) return GXE_DA_CLOSED;
  if (!m_order) return GXE_NOTAVAILABLE;
  return m_order->Cancel();
}

HRESULT GXResultSet::GetStatus(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (m_conn->Closed()) return GXE_DA_CLOSED;
  *out = 0;
  if (!m_order) return GXE_NOTAVAILABLE;
  return m_order->GetState(out, nullptr);
}
