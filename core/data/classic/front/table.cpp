/*
 * Gives callers a driver table behind the logical connection's closed test. Reads and value
 * setters take the short path through Forward, which hands the driver's code back as it is. The
 * three row changes meet in ChangeRow, which picks either the driver module's asynchronous
 * interface or the table's IGXTableOps on a physical connection. Values are set on the driver
 * table first and a row change then works on that same table.
 */
#include "table.h"

#include <new>

#include "data_module.h"
#include "gx/object.h"

GXTable* GXTable::Make(GXDataConn* conn, GXDataModule* module, IGXTable* driverTable) {
  auto* table = new (std::nothrow) GXTable(conn, module, driverTable);
  // The table is unusable without its error object, since QueryInterface offers it and ChangeRow
  // writes to it. Release also gives back the references the constructor took.
  if (table && !table->m_error) {
    table->Release();
    return nullptr;
  }
  return table;
}

GXTable::GXTable(GXDataConn* conn, GXDataModule* module, IGXTable* driverTable)
    : m_conn(GXPtr<GXDataConn>::Share(conn)),
      m_module(GXPtr<GXDataModule>::Share(module)),
      m_driver(GXPtr<IGXTable>::Share(driverTable)) {}

GXTable::~GXTable() { m_error.reset(); }

HRESULT GXTable::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXTable*>(this)},
                       {&IID_IGXObject, static_cast<IGXTable*>(this)},
                       {&IID_IGXTable, static_cast<IGXTable*>(this)},
                       {&IID_IGXError, m_error.get()}});
}

unsigned long GXTable::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTable::GetDataConn(IGXDataConn** out) {
  if (!out) return GXE_NOTAVAILABLE;
  // A closed connection is reported with its own code instead of being handed out. The one
  // returned is the logical connection with an added reference, not the physical one a row change
  // runs on.
  if (m_conn && m_conn->Closed()) return GXE_DA_CLOSED;
  if (!m_conn) return GXE_NOTAVAILABLE;
  *out = GXPtr<IGXDataConn>::Share(m_conn.get()).detach();
  return GX_OK;
}

HRESULT GXTable::GetName(char* buffer, unsigned long size) {
  if (!buffer) return GXE_NOTAVAILABLE;
  return Forward([&](IGXTable* t) { return t->GetName(buffer, size); });
}

HRESULT GXTable::EnumColumns(IGXColumn** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  // *out is already null here, so when Forward stops at a closed connection or a missing driver
  // table the caller still holds a defined value beside the error.
  return Forward([&](IGXTable* t) { return t->EnumColumns(out); });
}

HRESULT GXTable::EnumColumnReset() { return Forward([](IGXTable* t) { return t->EnumColumnReset(); }); }

HRESULT GXTable::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = 0;
  return Forward([&](IGXTable* t) { return t->GetNumColumns(out); });
}

HRESULT GXTable::GetColumn(const char* name, IGXColumn** out) {
  if (!out) return GXE_NOTAVAILABLE;
  // A null and an empty name are refused alike before the driver is asked. Unlike the ordinal
  // lookup, this method does not write *out itself, so on an early return it keeps the caller's
  // value.
  if (!name || !*name) return GXE_POINTER;
  return Forward([&](IGXTable* t) { return t->GetColumn(name, out); });
}

HRESULT GXTable::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  return Forward([&](IGXTable* t) { return t->GetColumnByOrd(ordinal, out); });
}

HRESULT GXTable::GetColumnOrdinal(const char* name, unsigned long* out) {
  // One code covers a missing out place and a missing or empty name, where GetColumn tells the two
  // apart.
  if (!out || !name || !*name) return GXE_POINTER;
  *out = 0;
  return Forward([&](IGXTable* t) { return t->GetColumnOrdinal(name, out); });
}

// This and the other value setters check neither ordinal, pointer nor length; the driver table
// receives them exactly as passed and its answer is the result.
HRESULT GXTable::SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetValByOrd(ordinal, value, length); });
}

HRESULT GXTable::SetVal(const char* name, const char* value, unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetVal(name, value, length); });
}

HRESULT GXTable::SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetValPieceByOrd(ordinal, piece, length); });
}

HRESULT GXTable::AllocRow() {
  if (m_conn && m_conn->Closed()) return GXE_DA_CLOSED;
  return Forward([](IGXTable* t) { return t->AllocRow(); });
}

HRESULT GXTable::GetType(unsigned long* out) {
  return Forward([&](IGXTable* t) { return t->GetType(out); });
}

HRESULT GXTable::SetValueString(unsigned long ordinal, const char* text) {
  return Forward([&](IGXTable* t) { return t->SetValueString(ordinal, text); });
}

HRESULT GXTable::SetValueInt(unsigned long ordinal, unsigned long value) {
  return Forward([&](IGXTable* t) { return t->SetValueInt(ordinal, value); });
}

HRESULT GXTable::SetValueDouble(unsigned long ordinal, double value) {
  return Forward([&](IGXTable* t) { return t->SetValueDouble(ordinal, value); });
}

HRESULT GXTable::SetValueDateString(unsigned long ordinal, const char* text) {
  return Forward([&](IGXTable* t) { return t->SetValueDateString(ordinal, text); });
}

HRESULT GXTable::SetValueText(unsigned long ordinal, const char* text, unsigned long offset, unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetValueText(ordinal, text, offset, length); });
}

HRESULT GXTable::SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                                   unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetValueTextPiece(ordinal, text, offset, length); });
}

HRESULT GXTable::SetValueBinary(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                                unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetValueBinary(ordinal, bytes, offset, length); });
}

HRESULT GXTable::SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                                     unsigned long length) {
  return Forward([&](IGXTable* t) { return t->SetValueBinaryPiece(ordinal, bytes, offset, length); });
}

// An insert has no condition, so null fills that place and ChangeRow does not pass it on.
HRESULT GXTable::AddRow(unsigned long flags, IGXTrans* trans) { return ChangeRow(RowOp::Add, flags, nullptr, trans); }

HRESULT GXTable::UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  return ChangeRow(RowOp::Update, flags, condition, trans);
}

HRESULT GXTable::DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  return ChangeRow(RowOp::Delete, flags, condition, trans);
}

// The checks run from the outside in: connection present, connection open, driver module bound.
// Both paths below rely on them, and each has its own error code.
HRESULT GXTable::ChangeRow(RowOp op, unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_conn) return GXE_NOTAVAILABLE;
  if (m_conn->Closed()) return GXE_DA_CLOSED;
  IGXModuleData* driverModule = m_conn->Driver();
  if (!driverModule) return GXE_DA_NODRIVER;

  if (flags & GX_DA_EXEC_ASYNC) {
    // An asynchronous change takes no transaction, so the combination is refused before the driver
    // is asked for anything.
    if (trans) return GXE_DA_ASYNCINTRANS;
    GXPtr<IGXAsyncDAEOp> async;
    HRESULT hr = driverModule->QueryInterface(IID_IGXAsyncDAEOp, async.put_void());
    // Any code but GX_OK ends the call, success codes included; the null test after it covers a
    // driver that reports GX_OK without giving an interface.
    if (hr != GX_OK) return hr;
    if (!async) return GXE_NOINTERFACE;
    // The asynchronous call gets no connection object. It is given the flags combined with the
    // driver id, and the logical connection's properties, instead.
    const unsigned long word = GXAsyncFlags(flags, m_conn->DriverId());
    IGXValList* props = m_conn->Properties();
    switch (op) {
      case RowOp::Add: return async->AsyncInsert(word, props, m_driver.get());
      case RowOp::Update: return async->AsyncUpdate(word, props, m_driver.get(), condition);
      // Delete is the default here and in the switch below, so a new RowOp needs its own case in
      // both or it would delete rows.
      default: return async->AsyncDelete(word, props, m_driver.get(), condition);
    }
  }

  if (!m_driver) return GXE_NOTAVAILABLE;
  GXPtr<IGXTableOps> ops;
  // Asked for before FindPhysConn, so a driver table without row operations fails without a
  // physical connection being looked up.
  HRESULT hr = m_driver->QueryInterface(IID_IGXTableOps, ops.put_void());
  if (hr != GX_OK) return hr;
  if (!ops) return GXE_NOINTERFACE;
  GXPtr<IGXDataConn> conn;
  // The flags and transaction decide which physical connection is used. The local pointer holds it
  // until the row operation has returned.
  hr = m_conn->FindPhysConn(flags, trans, conn.put());
  if (hr != GX_OK) return hr;
  if (!conn) return GXE_DA_NOPHYSCONN;
  switch (op) {
    case RowOp::Add: hr = ops->AddRow(flags, trans, conn.get()); break;
    case RowOp::Update: hr = ops->UpdateRow(flags, condition, trans, conn.get()); break;
    default: hr = ops->DeleteRow(flags, condition, trans, conn.get()); break;
  }
  // Only a failure of the row operation itself reaches the error object. The earlier returns, the
  // asynchronous ones among them, leave its content unchanged, so a caller should go by the
  // returned code first.
  if (GXFailed(hr)) GXSaveError(ops.get(), m_error.get());
  return hr;
}
