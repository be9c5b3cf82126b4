// GXResultSet: the front end's wrapper of a driver result set. Every data
// operation passes one guard before it is forwarded: a closed connection
// gives 0x80160002; an asynchronous result whose order is not complete gives
// 0x80160001 without calling the driver; no driver result set gives 0; a
// failed driver call leaves the driver's error in the wrapper's error object.
#pragma once

#include "data_conn.h"
#include "data_error.h"
#include "driver_kit/result_set_forward.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/order.h"
#include "gx/ptr.h"

class GXDataModule;

class GXResultSet final : public GXResultSetForward<GXResultSet>, public GXDataErrorFace {
 public:
  // A wrapper without driver result set and order, one reference, or null.
  static GXResultSet* Make(GXDataModule* module, GXDataConn* conn);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetOrder(IGXOrder** out) override;
  HRESULT CancelOrder(IGXOrder* order) override;
  HRESULT GetStatus(unsigned long* out) override;

  HRESULT Flush() override { return Close(0); }

  // The out-places of an execution: the driver writes its result set and
  // order straight into them (for an asynchronous query, from its own
  // thread, before it completes the order).
  IGXResultSet** DriverSlot() { return &m_driver; }
  IGXOrder** OrderSlot() { return &m_order; }

 private:
  GXResultSet(GXDataModule* module, GXDataConn* conn);
  ~GXResultSet();
  bool OrderComplete();

  // Every data operation: the guard, then the driver.
  friend GXResultSetForward<GXResultSet>;
  template <class Op>
  HRESULT Forward(Op op) {
    if (m_conn->Closed()) return GXE_DA_CLOSED;
    if (m_order && !OrderComplete()) return GXE_DA_NOTCOMPLETE;
    IGXResultSet* driver = m_driver;
    if (!driver) return GX_OK;
    const HRESULT hr = op(driver);
    if (GXFailed(hr)) [[unlikely]] GXSaveError(driver, m_error.get());
    return hr;
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataModule> m_module;
  GXPtr<GXDataConn> m_conn;
  IGXResultSet* m_driver = nullptr;  // counted
  IGXOrder* m_order = nullptr;       // counted
};
