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

  HRESULT GetRowNumber(unsigned long* out) override;
  HRESULT FetchNext() override;
  HRESULT MoveTo(unsigned long row) override;
  HRESULT RowCount(unsigned long* out) override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetValue(const char* column, char* buffer, unsigned long size) override;
  HRESULT GetValueBuff(const char* column, IGXBuffer** out) override;
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override;
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize, unsigned long* length) override;
  HRESULT EnumColumns(IGXColumn** out) override;
  HRESULT EnumColumnReset() override;
  HRESULT GetColumn(const char* column, IGXColumn** out) override;
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override;
  HRESULT GetColumnOrdinal(const char* column, unsigned long* out) override;
  HRESULT GetValueSize(unsigned long ordinal, unsigned long* out) override;
  HRESULT Close(unsigned long flags) override;
  HRESULT GetValueInt(unsigned long ordinal, unsigned long* out) override;
  HRESULT GetValueDouble(unsigned long ordinal, double* out) override;
  HRESULT GetValueString(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueText(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer, unsigned long size) override;
  HRESULT GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) override;
  HRESULT GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer, unsigned long size) override;
  HRESULT WasNull(unsigned long ordinal, char* out) override;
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

  template <class Op>
  HRESULT Guarded(Op op);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataModule> m_module;
  GXPtr<GXDataConn> m_conn;
  IGXResultSet* m_driver = nullptr;  // counted
  IGXOrder* m_order = nullptr;       // counted
};
