// A table of the SQLite test driver: its columns, a row buffer, and the row
// writes on its own connection or (IGXTableOps) on another of the driver's.
#pragma once

#include "sqlite_driver.h"

namespace gx::testdriver {

// Only pointers to the connection appear here, so its header is not needed.
class GXTestSqliteConn;

// One object behind several interfaces, made by Open and freed by its last Release. Callers set
// values by 1-based ordinal or by name, then write the row; after a failed write they read the
// error from this object.
class GXTestSqliteTable final : public IGXTable, public IGXTableOps, public ErrorFace {
 public:
  // The table of that name on the connection; a missing table fails with
  // the connection's error set.
  static HRESULT Open(GXTestSqliteConn* conn, const char* name, IGXTable** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  // This one override serves all the bases, so references taken through any interface share one
  // count.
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
  // Call this between rows, since values set for one row otherwise carry over into the next write.
  HRESULT AllocRow() override;
  HRESULT AddRow(unsigned long flags, IGXTrans* trans) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT GetType(unsigned long* out) override;
  HRESULT SetValueString(unsigned long ordinal, const char* text) override;
  HRESULT SetValueInt(unsigned long ordinal, unsigned long value) override;
  HRESULT SetValueDouble(unsigned long ordinal, double value) override;
  HRESULT SetValueDateString(unsigned long ordinal, const char* text) override;
  // The offset and length count bytes, not characters, and the range must lie within the text.
  HRESULT SetValueText(unsigned long ordinal, const char* text, unsigned long offset,
                       unsigned long length) override;
  // Adds to the text already in the slot; call SetValueText first to replace it instead.
  HRESULT SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                            unsigned long length) override;
  HRESULT SetValueBinary(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                         unsigned long length) override;
  HRESULT SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                              unsigned long length) override;

  // IGXTableOps: the same writes on `connection`, a connection of this driver.
  HRESULT AddRow(unsigned long flags, IGXTrans* trans, IGXDataConn* connection) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans,
                    IGXDataConn* connection) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans,
                    IGXDataConn* connection) override;

 private:
  // One column's pending value. The kind selects which of integer, real and bytes counts; the
  // setters for numbers reset the others.
  struct Value {
    // False leaves the column out of the statement altogether, whereas set with SQLITE_NULL writes
    // a NULL.
    bool set = false;
    int kind = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB
    int64_t integer = 0;
    double real = 0;
    std::string bytes;
  };

  GXTestSqliteTable(GXTestSqliteConn* conn, std::string name, std::vector<ColumnInfo> columns, bool view);
  // Private, so the object cannot live on the stack or be deleted by a caller; Release does it.
  ~GXTestSqliteTable();
  // Gives null for ordinal 0 or one past the last column. The pointer goes into m_row, so it must
  // not be kept across AllocRow.
  Value* Slot(unsigned long ordinal);
  HRESULT Store(unsigned long ordinal, int kind, const void* bytes, size_t length, bool append);
  HRESULT Write(GXTestSqliteConn* conn, const std::string& sql, bool bindSet);
  GXTestSqliteConn* ConnOf(IGXDataConn* connection);
  HRESULT Insert(GXTestSqliteConn* conn);
  HRESULT Update(GXTestSqliteConn* conn, const char* condition);
  HRESULT Delete(GXTestSqliteConn* conn, const char* condition);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXTestSqliteConn* m_conn;  // counted
  std::string m_name;
  std::vector<ColumnInfo> m_columns;
  // Read only by GetType. The writes do not test it, as SQLite itself refuses to change a view
  // that has no INSTEAD OF trigger.
  bool m_view;
  // Has one slot for each entry of m_columns, at the same index. It must stay declared after
  // m_columns, because the constructor sizes it from that member.
  std::vector<Value> m_row;
  // The 0-based index of the next column to hand out, unlike the 1-based ordinals.
  unsigned long m_enum = 0;
};

}  // namespace gx::testdriver
