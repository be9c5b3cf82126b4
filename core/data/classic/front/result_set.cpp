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
  return GetStatus(&state) == GX_OK && state == GXORDER_DONE;
}

HRESULT GXResultSet::GetOrder(IGXOrder** out) {
  if (!out) return GXE_POINTER;
  if (m_conn->Closed()) return GXE_DA_CLOSED;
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

template <class Op>
HRESULT GXResultSet::Guarded(Op op) {
  if (m_conn->Closed()) return GXE_DA_CLOSED;
  if (m_order && !OrderComplete()) return GXE_DA_NOTCOMPLETE;
  IGXResultSet* driver = m_driver;
  if (!driver) return GX_OK;
  HRESULT hr = op(driver);
  if (GXFailed(hr)) [[unlikely]] GXSaveError(driver, m_error.get());
  return hr;
}

// The data operations: the guard, then the driver.
HRESULT GXResultSet::GetRowNumber(unsigned long* out) {
  return Guarded([&](IGXResultSet* d) { return d->GetRowNumber(out); });
}

HRESULT GXResultSet::FetchNext() {
  return Guarded([](IGXResultSet* d) { return d->FetchNext(); });
}

HRESULT GXResultSet::MoveTo(unsigned long row) {
  return Guarded([&](IGXResultSet* d) { return d->MoveTo(row); });
}

HRESULT GXResultSet::RowCount(unsigned long* out) {
  return Guarded([&](IGXResultSet* d) { return d->RowCount(out); });
}

HRESULT GXResultSet::GetNumColumns(unsigned long* out) {
  return Guarded([&](IGXResultSet* d) { return d->GetNumColumns(out); });
}

HRESULT GXResultSet::GetValue(const char* column, char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValue(column, buffer, size); });
}

HRESULT GXResultSet::GetValueBuff(const char* column, IGXBuffer** out) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueBuff(column, out); });
}

HRESULT GXResultSet::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueByOrd(ordinal, buffer, size); });
}

HRESULT GXResultSet::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueBuffByOrd(ordinal, out); });
}

HRESULT GXResultSet::GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize, unsigned long* length) {
  return Guarded([&](IGXResultSet* d) { return d->GetValuePieceByOrd(ordinal, out, pieceSize, length); });
}

HRESULT GXResultSet::EnumColumns(IGXColumn** out) {
  return Guarded([&](IGXResultSet* d) { return d->EnumColumns(out); });
}

HRESULT GXResultSet::EnumColumnReset() {
  return Guarded([](IGXResultSet* d) { return d->EnumColumnReset(); });
}

HRESULT GXResultSet::GetColumn(const char* column, IGXColumn** out) {
  return Guarded([&](IGXResultSet* d) { return d->GetColumn(column, out); });
}

HRESULT GXResultSet::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  return Guarded([&](IGXResultSet* d) { return d->GetColumnByOrd(ordinal, out); });
}

HRESULT GXResultSet::GetColumnOrdinal(const char* column, unsigned long* out) {
  return Guarded([&](IGXResultSet* d) { return d->GetColumnOrdinal(column, out); });
}

HRESULT GXResultSet::GetValueSize(unsigned long ordinal, unsigned long* out) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueSize(ordinal, out); });
}

HRESULT GXResultSet::Close(unsigned long flags) {
  return Guarded([&](IGXResultSet* d) { return d->Close(flags); });
}

HRESULT GXResultSet::GetValueInt(unsigned long ordinal, unsigned long* out) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueInt(ordinal, out); });
}

HRESULT GXResultSet::GetValueDouble(unsigned long ordinal, double* out) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueDouble(ordinal, out); });
}

HRESULT GXResultSet::GetValueString(unsigned long ordinal, char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueString(ordinal, buffer, size); });
}

HRESULT GXResultSet::GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueDateString(ordinal, buffer, size); });
}

HRESULT GXResultSet::GetValueText(unsigned long ordinal, char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueText(ordinal, buffer, size); });
}

HRESULT GXResultSet::GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueTextPiece(ordinal, pieceSize, buffer, size); });
}

HRESULT GXResultSet::GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueBinary(ordinal, buffer, size); });
}

HRESULT GXResultSet::GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer, unsigned long size) {
  return Guarded([&](IGXResultSet* d) { return d->GetValueBinaryPiece(ordinal, pieceSize, buffer, size); });
}

HRESULT GXResultSet::WasNull(unsigned long ordinal, char* out) {
  return Guarded([&](IGXResultSet* d) { return d->WasNull(ordinal, out); });
}
