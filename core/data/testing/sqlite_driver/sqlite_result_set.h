// A result set of the SQLite test driver: every row of the statement, read
// when the query ran.
#pragma once

#include <map>

#include "sqlite_driver.h"

namespace gx::testdriver {

class GXTestSqliteResultSet final : public IGXResultSet, public ErrorFace {
 public:
  // Runs the statement to its end; a failure keeps SQLite's error in *error.
  static HRESULT Run(sqlite3* db, const std::string& sql, ErrorFace* error, IGXResultSet** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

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
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                             unsigned long* length) override;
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
  HRESULT GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                            unsigned long size) override;
  HRESULT GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) override;
  HRESULT GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer,
                              unsigned long size) override;
  HRESULT WasNull(unsigned long ordinal, char* out) override;
  HRESULT Flush() override;

 private:
  GXTestSqliteResultSet() = default;
  ~GXTestSqliteResultSet() = default;
  // The cell of the current row, or null with the failure in *hr.
  const Cell* CellAt(unsigned long ordinal, HRESULT* hr);
  unsigned long OrdinalOf(const char* column) const;
  // The next piece of a cell's bytes, of at most `pieceSize`.
  HRESULT NextPiece(unsigned long ordinal, unsigned long pieceSize, const unsigned char** bytes,
                    size_t* length);

  GXBasic m_ref;
  GXDllLock m_lock;
  std::vector<ColumnInfo> m_columns;
  std::vector<std::vector<Cell>> m_rows;
  unsigned long m_row = 0;  // 1-based; 0 when there is no row
  unsigned long m_enum = 0;
  bool m_closed = false;
  std::map<unsigned long, size_t> m_pieceOffsets;  // per ordinal, reset on a move
};

}  // namespace gx::testdriver
