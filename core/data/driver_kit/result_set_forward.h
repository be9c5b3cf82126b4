// Two bases for classic result sets, so that no result set writes the same
// forwarding again:
//
// GXResultSetForward<Derived>: every row and value operation passed to
// another result set. The derived class says how, with
//
//   template <class Op> HRESULT Forward(Op op);    // op(IGXResultSet*) -> HRESULT
//
// and, where out-pointers need a check or clearing first,
//
//   template <class T, class Op> HRESULT ForwardOut(T* out, Op op);
//
// (by default ForwardOut is Forward), both reachable from the base (public,
// or the base a friend). The order operations (GetOrder,
// CancelOrder, GetStatus), Flush and QueryInterface/AddRef/Release stay the
// derived class's. The front end's wrapper and the result-set filter stand
// on it.
//
// GXDriverResultSetBase: what a driver's own result set answers the same way
// in every driver: the operations by column name go through
// GetColumnOrdinal to their ordinal forms, the order operations answer
// GXE_NOTAVAILABLE (a driver's result set has no order of its own), and Flush is
// Close(0).
//
// GXDescribedResultSet<Derived, Table, ErrorFace>: a driver's result set
// whose columns are described by a table of its driver (m_table): the
// column operations are the table's, GXE_NOTAVAILABLE without one. It also counts
// the result set's references, answers IGXError with its driver's error
// face and keeps the row limits it was made with (TakeLimits).
#pragma once

#include "driver_kit/driver_settings.h"
#include "driver_kit/query_text.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/ptr.h"
#include "gx/object.h"
#include "gx/results.h"

template <class Derived>
class GXResultSetForward : public IGXResultSet {
 public:
  HRESULT GetRowNumber(unsigned long* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetRowNumber(out); });
  }
  HRESULT FetchNext() override {
    return Self().Forward([](IGXResultSet* r) { return r->FetchNext(); });
  }
  HRESULT MoveTo(unsigned long row) override {
    return Self().Forward([&](IGXResultSet* r) { return r->MoveTo(row); });
  }
  HRESULT RowCount(unsigned long* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->RowCount(out); });
  }
  HRESULT GetNumColumns(unsigned long* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetNumColumns(out); });
  }
  HRESULT GetValue(const char* column, char* buffer, unsigned long size) override {
    return Self().ForwardOut(buffer, [&](IGXResultSet* r) { return r->GetValue(column, buffer, size); });
  }
  HRESULT GetValueBuff(const char* column, IGXBuffer** out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetValueBuff(column, out); });
  }
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Self().ForwardOut(buffer, [&](IGXResultSet* r) { return r->GetValueByOrd(ordinal, buffer, size); });
  }
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetValueBuffByOrd(ordinal, out); });
  }
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                             unsigned long* length) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetValuePieceByOrd(ordinal, out, pieceSize, length); });
  }
  HRESULT EnumColumns(IGXColumn** out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->EnumColumns(out); });
  }
  HRESULT EnumColumnReset() override {
    return Self().Forward([](IGXResultSet* r) { return r->EnumColumnReset(); });
  }
  HRESULT GetColumn(const char* column, IGXColumn** out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetColumn(column, out); });
  }
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetColumnByOrd(ordinal, out); });
  }
  HRESULT GetColumnOrdinal(const char* column, unsigned long* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetColumnOrdinal(column, out); });
  }
  HRESULT GetValueSize(unsigned long ordinal, unsigned long* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetValueSize(ordinal, out); });
  }
  HRESULT Close(unsigned long flags) override {
    return Self().Forward([&](IGXResultSet* r) { return r->Close(flags); });
  }
  HRESULT GetValueInt(unsigned long ordinal, unsigned long* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetValueInt(ordinal, out); });
  }
  HRESULT GetValueDouble(unsigned long ordinal, double* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->GetValueDouble(ordinal, out); });
  }
  HRESULT GetValueString(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Self().ForwardOut(buffer, [&](IGXResultSet* r) { return r->GetValueString(ordinal, buffer, size); });
  }
  HRESULT GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Self().ForwardOut(buffer, [&](IGXResultSet* r) { return r->GetValueDateString(ordinal, buffer, size); });
  }
  HRESULT GetValueText(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Self().ForwardOut(buffer, [&](IGXResultSet* r) { return r->GetValueText(ordinal, buffer, size); });
  }
  HRESULT GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                            unsigned long size) override {
    return Self().ForwardOut(buffer,
                             [&](IGXResultSet* r) { return r->GetValueTextPiece(ordinal, pieceSize, buffer, size); });
  }
  HRESULT GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) override {
    return Self().ForwardOut(buffer, [&](IGXResultSet* r) { return r->GetValueBinary(ordinal, buffer, size); });
  }
  HRESULT GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer,
                              unsigned long size) override {
    return Self().ForwardOut(
        buffer, [&](IGXResultSet* r) { return r->GetValueBinaryPiece(ordinal, pieceSize, buffer, size); });
  }
  HRESULT WasNull(unsigned long ordinal, char* out) override {
    return Self().ForwardOut(out, [&](IGXResultSet* r) { return r->WasNull(ordinal, out); });
  }

  // The default: out-pointers go to the inner result set as they are.
  template <class T, class Op>
  HRESULT ForwardOut(T*, Op op) {
    return Self().Forward(op);
  }

 protected:
  ~GXResultSetForward() = default;

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

class GXDriverResultSetBase : public IGXResultSet {
 public:
  HRESULT GetValue(const char* column, char* buffer, unsigned long size) override {
    if (!buffer) return GXE_POINTER;
    if (size) buffer[0] = 0;
    unsigned long ordinal = 0;
    if (HRESULT hr = GetColumnOrdinal(column, &ordinal); hr != GX_OK) return hr;
    return GetValueByOrd(ordinal, buffer, size);
  }
  HRESULT GetValueBuff(const char* column, IGXBuffer** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    unsigned long ordinal = 0;
    if (HRESULT hr = GetColumnOrdinal(column, &ordinal); hr != GX_OK) return hr;
    return GetValueBuffByOrd(ordinal, out);
  }
  HRESULT GetColumn(const char* column, IGXColumn** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    unsigned long ordinal = 0;
    if (HRESULT hr = GetColumnOrdinal(column, &ordinal); hr != GX_OK) return hr;
    return GetColumnByOrd(ordinal, out);
  }
  HRESULT GetOrder(IGXOrder**) override { return GXE_NOTAVAILABLE; }
  HRESULT CancelOrder(IGXOrder*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetStatus(unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT Flush() override { return Close(0); }

 protected:
  ~GXDriverResultSetBase() = default;
};

template <class Derived, class Table, class ErrorFace>
class GXDescribedResultSet : public GXDriverResultSetBase, public ErrorFace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXResultSet*>(this)},
                         {&IID_IGXObject, static_cast<IGXResultSet*>(this)},
                         {&IID_IGXResultSet, static_cast<IGXResultSet*>(this)},
                         {&IID_IGXError, this->Error()}},
                        GX_CFDLL_CODES);
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete static_cast<Derived*>(this);
    return n;
  }
  unsigned long RowsPerFetch() const { return m_rowsPerFetch; }

  HRESULT EnumColumns(IGXColumn** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    return m_table ? m_table->EnumColumns(out) : GXE_NOTAVAILABLE;
  }
  HRESULT EnumColumnReset() override { return m_table ? m_table->EnumColumnReset() : GXE_NOTAVAILABLE; }
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    return m_table ? m_table->GetColumnByOrd(ordinal, out) : GXE_NOTAVAILABLE;
  }
  HRESULT GetColumnOrdinal(const char* column, unsigned long* out) override {
    if (!out) return GXE_POINTER;
    return m_table ? m_table->GetColumnOrdinal(column, out) : GXE_NOTAVAILABLE;
  }

 protected:
  ~GXDescribedResultSet() = default;
  // The query's row properties over the driver's settings.
  void TakeLimits(const GXRowBufferProps& props, const GXDriverSettings& config) {
    m_logicalNull = config.logicalNull != 0;
    const GXRowBufferLimits limits = GXResultSetLimits(props, config.rsBufferInitRows, config.rsBufferMaxRows,
                                                       config.rsBufferMaxSize, config.rsBufferMaxBuffSize);
    m_rowsPerFetch = limits.rowsPerFetch;
    m_maxRows = limits.maxRows;
    m_maxSize = limits.maxSize;
    m_bufferLimit = limits.bufferLimit;
  }

  GXBasic m_ref;
  GXPtr<Table> m_table;  // the description, or null
  unsigned long m_rowsPerFetch = 1;
  unsigned long m_maxRows = 1, m_maxSize = 1, m_bufferLimit = 0;
  bool m_logicalNull = false;
};
