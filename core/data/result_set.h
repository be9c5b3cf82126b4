// GXResultSet: the front end's wrapper of a driver result set. Every data
// operation passes one guard before it is forwarded: a closed connection
// gives 0x80160002; an asynchronous result whose order is not complete gives
// 0x80160001 without calling the driver; no driver result set gives 0; a
// failed driver call leaves the driver's error in the wrapper's error object.
#pragma once

#include "data_conn.h"
#include "data_error.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/order.h"
#include "gx/ptr.h"

class GXDataModule;

// The constructor and destructor are private, so a wrapper can neither stand on the stack nor be
// deleted by its users; they give it up through Release. The data methods check no arguments of
// their own: each wraps its driver call in a lambda for Guarded, and out-pointers reach the driver
// just as the caller gave them.
class GXResultSet final : public IGXResultSet, public GXDataErrorFace {
 public:
  // A wrapper without driver result set and order, one reference, or null.
  static GXResultSet* Make(GXDataModule* module, GXDataConn* conn);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetOrder(IGXOrder** out) override;
  HRESULT CancelOrder(IGXOrder* order) override;
  HRESULT GetStatus(unsigned long* out) override;

  // The lambda runs before Guarded returns, so capturing the arguments by reference is enough.
  // When the guard stops the call, the out-place is not written: a caller's variable holding 7
  // still holds 7 after the GX_OK given for a missing driver result set.
  HRESULT GetRowNumber(unsigned long* out) override { return Guarded([&](IGXResultSet* d) { return d->GetRowNumber(out); }); }
  HRESULT FetchNext() override { return Guarded([](IGXResultSet* d) { return d->FetchNext(); }); }
  HRESULT MoveTo(unsigned long row) override { return Guarded([&](IGXResultSet* d) { return d->MoveTo(row); }); }
  HRESULT RowCount(unsigned long* out) override { return Guarded([&](IGXResultSet* d) { return d->RowCount(out); }); }
  HRESULT GetNumColumns(unsigned long* out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetNumColumns(out); });
  }
  HRESULT GetValue(const char* column, char* buffer, unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValue(column, buffer, size); });
  }
  HRESULT GetValueBuff(const char* column, IGXBuffer** out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueBuff(column, out); });
  }
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueByOrd(ordinal, buffer, size); });
  }
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueBuffByOrd(ordinal, out); });
  }
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                             unsigned long* length) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValuePieceByOrd(ordinal, out, pieceSize, length); });
  }
  HRESULT EnumColumns(IGXColumn** out) override { return Guarded([&](IGXResultSet* d) { return d->EnumColumns(out); }); }
  HRESULT EnumColumnReset() override { return Guarded([](IGXResultSet* d) { return d->EnumColumnReset(); }); }
  HRESULT GetColumn(const char* column, IGXColumn** out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetColumn(column, out); });
  }
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetColumnByOrd(ordinal, out); });
  }
  HRESULT GetColumnOrdinal(const char* column, unsigned long* out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetColumnOrdinal(column, out); });
  }
  HRESULT GetValueSize(unsigned long ordinal, unsigned long* out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueSize(ordinal, out); });
  }
  // Close takes the guard too: while the order is pending it gives GXE_DA_NOTCOMPLETE and the
  // driver is not told. It neither releases nor clears m_driver, so later calls are still
  // forwarded and the driver answers them.
  HRESULT Close(unsigned long flags) override { return Guarded([&](IGXResultSet* d) { return d->Close(flags); }); }
  HRESULT GetValueInt(unsigned long ordinal, unsigned long* out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueInt(ordinal, out); });
  }
  HRESULT GetValueDouble(unsigned long ordinal, double* out) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueDouble(ordinal, out); });
  }
  HRESULT GetValueString(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueString(ordinal, buffer, size); });
  }
  HRESULT GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueDateString(ordinal, buffer, size); });
  }
  HRESULT GetValueText(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueText(ordinal, buffer, size); });
  }
  HRESULT GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                            unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueTextPiece(ordinal, pieceSize, buffer, size); });
  }
  HRESULT GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueBinary(ordinal, buffer, size); });
  }
  HRESULT GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer,
                              unsigned long size) override {
    return Guarded([&](IGXResultSet* d) { return d->GetValueBinaryPiece(ordinal, pieceSize, buffer, size); });
  }
  HRESULT WasNull(unsigned long ordinal, char* out) override {
    return Guarded([&](IGXResultSet* d) { return d->WasNull(ordinal, out); });
  }
  // Has no driver call of its own: it is a Close with flags 0, with the same guard and the same
  // results.
  HRESULT Flush() override { return Close(0); }

  // The out-places of an execution: the driver writes its result set and
  // order straight into them (for an asynchronous query, from its own
  // thread, before it completes the order).
  IGXResultSet** DriverSlot() { return &m_driver; }
  // Both slots expose a raw member, so a store through them overwrites the pointer without
  // releasing what it held. Fill them only while they are null, or the earlier reference is lost.
  IGXOrder** OrderSlot() { return &m_order; }

 private:
  GXResultSet(GXDataModule* module, GXDataConn* conn);
  ~GXResultSet();
  // Guarded asks this only when m_order is set; with a null order the driver result set is used at
  // once.
  bool OrderComplete();

  template <class Op>
  HRESULT Guarded(Op op) {
    // Tested first, so a closed connection with an order still pending reports GXE_DA_CLOSED, not
    // GXE_DA_NOTCOMPLETE. m_conn is used without a null test: a wrapper needs a connection for its
    // whole life.
    if (m_conn->Closed()) return GXE_DA_CLOSED;
    if (m_order && !OrderComplete()) return GXE_DA_NOTCOMPLETE;
    // Read only once the order is known to be complete. The driver's thread stores m_driver before
    // it completes the order, so an earlier read could see null and give GX_OK for a result still
    // on its way.
    IGXResultSet* driver = m_driver;
    if (!driver) return GX_OK;
    HRESULT hr = op(driver);
    // A successful call leaves m_error as it was, so an earlier failure may still be recorded
    // there; the returned HRESULT, not the error object, tells how the last call went.
    if (GXFailed(hr)) GXSaveError(driver, m_error.get());
    return hr;
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataModule> m_module;
  // Declared after m_module and therefore destroyed before it: the connection's reference is
  // dropped while the module's is still held.
  GXPtr<GXDataConn> m_conn;
  // Plain pointers, so that the slots can hand out their addresses. Unlike the GXPtr members they
  // release nothing by themselves; each counted reference needs an explicit Release.
  IGXResultSet* m_driver = nullptr;  // counted
  IGXOrder* m_order = nullptr;       // counted
};
