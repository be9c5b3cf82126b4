// GXTable: the front end's wrapper of a driver table. Column and value
// operations go to the driver table as they are; row changes run on a
// physical connection of the logical connection chosen by their flags and
// transaction (through the driver table's IGXTableOps), or through the driver
// module's IGXAsyncDAEOp with flag 1, and copy the driver's error on failure.
#pragma once

#include "data_conn.h"
#include "data_error.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

class GXDataModule;

class GXTable final : public IGXTable, public GXDataErrorFace {
 public:
  // A wrapper with one reference, or null when memory runs out.
  static GXTable* Make(GXDataConn* conn, GXDataModule* module, IGXTable* driverTable);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetDataConn(IGXDataConn** out) override;
  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT EnumColumns(IGXColumn** out) override;
  HRESULT EnumColumnReset() override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetColumn(const char* name, IGXColumn** out) override;
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override;
  HRESULT GetColumnOrdinal(const char* name, unsigned long* out) override;
  HRESULT SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) override;
  HRESULT SetVal(const char* name, const char* value, unsigned long length) override;
  HRESULT SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) override;
  HRESULT AllocRow() override;
  HRESULT AddRow(unsigned long flags, IGXTrans* trans) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT GetType(unsigned long* out) override;
  HRESULT SetValueString(unsigned long ordinal, const char* text) override;
  HRESULT SetValueInt(unsigned long ordinal, unsigned long value) override;
  HRESULT SetValueDouble(unsigned long ordinal, double value) override;
  HRESULT SetValueDateString(unsigned long ordinal, const char* text) override;
  HRESULT SetValueText(unsigned long ordinal, const char* text, unsigned long offset, unsigned long length) override;
  HRESULT SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                            unsigned long length) override;
  HRESULT SetValueBinary(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                         unsigned long length) override;
  HRESULT SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                              unsigned long length) override;

 private:
  enum class RowOp { Add, Update, Delete };

  GXTable(GXDataConn* conn, GXDataModule* module, IGXTable* driverTable);
  ~GXTable();
  HRESULT ChangeRow(RowOp op, unsigned long flags, const char* condition, IGXTrans* trans);
  // Forwards to the driver table: a closed connection gives 0x80160002, no
  // driver table GXE_NOTAVAILABLE.
  template <class Op>
  HRESULT Forward(Op op) {
    if (m_conn && m_conn->Closed()) return GXE_DA_CLOSED;
    return m_driver ? op(m_driver.get()) : GXE_NOTAVAILABLE;
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataConn> m_conn;
  GXPtr<GXDataModule> m_module;
  GXPtr<IGXTable> m_driver;
};
