// GXhstmt, the counted wrapper of one ODBC statement handle, and
// GXDSODBCResultSet, the rows of an executed statement.
//
// The result set describes its columns once, binds them column-wise to
// blocks of rows (SQLExtendedFetch when the driver offers it, one row per
// SQLFetch otherwise), keeps every block when buffering (so MoveTo can go
// back) and reuses one block when not, reads long columns (LONGVARCHAR,
// LONGVARBINARY) in pieces with SQLGetData, and gives its statement and its
// connection back as soon as the rows are exhausted.
//
// A column's element in a block is as long as its C type: 4 for integers, 8
// for doubles and BIGINT (bound as a 64-bit integer), 6 for dates and
// times, 16 for time stamps, the column width for text and binary columns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver_kit/result_set_forward.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "odbc_api.h"
#include "odbc_error.h"
#include "driver_kit/odbc_types.h"
#include "odbc_library.h"
#include "odbc_table.h"
#include "odbc_text.h"

class GXDSODBCModule;
class GXDSODBCConn;

// A statement made for a text the connection may keep (ExecuteQuery's and
// PrepareQuery's) carries that text: when its last user lets it go it goes
// back, closed, to its connection's statement cache instead of being freed.
class GXhstmt final : public IGXObject {
 public:
  GXhstmt(SQLHSTMT handle, GXDSODBCModule* module, GXDSODBCConn* connection, std::string keptText = {},
          int64_t schema = 0);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  SQLHSTMT Handle() const { return m_handle; }

 private:
  ~GXhstmt();
  GXBasic m_ref;
  GXDllLock m_lock;
  SQLHSTMT m_handle;
  GXDSODBCModule* m_module;
  GXDSODBCConn* m_connection;  // counted
  int32_t m_driver;
  std::string m_keptText;      // empty: freed when let go
  int64_t m_schema;            // the schema version it was prepared under
};

// ODBC type maps: SQLTypeToDBType and SQLTypeToSQLCType are the kit's
// (driver_kit/odbc_types.h).
// Bytes of one value of a fixed-size C type; 0 for text and binary.
size_t GXDSODBCCTypeSize(SQLSMALLINT cType);

class GXDSODBCResultSet final : public GXDriverResultSetBase, public GXDSODBCErrorFace {
 public:
  // ownsStatement: the statement is this result set's alone (else a
  // prepared statement's, which keeps it for its next execution).
  GXDSODBCResultSet(GXDSODBCConn* connection, GXDSODBCModule* module, GXhstmt* statement,
                    const GXDSODBCRowBufferProps& props, bool ownsStatement);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetRowNumber(unsigned long* out) override;
  HRESULT FetchNext() override;
  HRESULT MoveTo(unsigned long row) override;
  HRESULT RowCount(unsigned long* out) override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override;
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                             unsigned long* length) override;
  HRESULT EnumColumns(IGXColumn** out) override;
  HRESULT EnumColumnReset() override;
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

  // The current row's value as a date and time; 0 and a cleared value for a
  // column that is no date.
  HRESULT GetValueDateTime(unsigned long ordinal, tagGXDATETIME* out);
  unsigned long RowsPerBlock() const { return m_rowsPerBlock; }
  unsigned long BlockCount() const { return m_blockCount; }
  // Bytes of the row buffer as it stands: the blocks, their lengths and the
  // stage.
  size_t BufferBytes() const;

 private:
  ~GXDSODBCResultSet();

  struct Column {
    GXPtr<GXDSODBCColumn> desc;
    SQLSMALLINT cType = 0;
    size_t width = 0;   // bound width; 0 for a long column
    size_t stride = 0;  // bytes of one element in a block
    size_t offset = 0;  // where the column's elements start in a block
    size_t lengthOffset = 0;  // where its rows' lengths start in a block's lengths
  };
  // The blocks lie one after another in one array, each block holding every
  // column's elements (column after column); the rows' lengths likewise. So
  // a fetch clears, and buffering keeps, a block with one copy of each.
  //
  // Buffering binds the columns to the stage, one block that each fetch's
  // rows are copied from to their place (so growth can move the blocks and
  // nothing stays bound to freed memory); otherwise they are bound to block 0.
  struct Blocks {
    std::unique_ptr<uint8_t[]> data;
    std::unique_ptr<SQLLEN[]> length;
  };
  HRESULT Describe();
  HRESULT InitSize();
  HRESULT AllocBuffer();
  HRESULT ExtendBuffer();
  HRESULT BindBuffer();
  HRESULT KeepBlock(unsigned long block);
  SQLRETURN FetchData();
  void ReleaseRSConn();
  const odbc_vector_t* Odbc() const;
  // The connection's handle while the result set holds it, for the log.
  SQLHDBC ConnHandle() const;
  SQLHSTMT Statement() const;
  // Makes `row` (1 and up) the current row.
  void SetRow(unsigned long row);
  // The current row's slot of a column: its block and index; false without one.
  bool Slot(unsigned long ordinal, const Column** column, const uint8_t** value, SQLLEN* length) const {
    const Column& c = m_columns[ordinal - 1];
    *column = &c;
    if (c.width == 0 || m_rowBlock >= m_blockCount) return false;
    *value = m_blocks.data.get() + m_rowBlock * m_blockBytes + c.offset + m_rowIndex * c.stride;
    *length = m_blocks.length[m_rowBlock * m_blockLengths + c.lengthOffset + m_rowIndex];
    return true;
  }
  // Whether the current row's value of a long column is null.
  struct LongState {
    unsigned long row = 0;  // the row it was learnt on
    bool isNull = false;
  };
  bool LongIsNull(unsigned long ordinal);
  LongState& LongStateOf(unsigned long ordinal);
  HRESULT CheckOrdinal(unsigned long ordinal) const {
    if (!m_allocated || m_currentRow == 0) return GXE_NOTAVAILABLE;
    if (ordinal == 0 || ordinal > m_columns.size()) return GXE_CF_POINTER;
    return GX_OK;
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCConn* m_connection;  // counted, null once released
  GXDSODBCModule* m_module;
  GXhstmt* m_statement;  // counted, null once released
  GXPtr<GXDSODBCTable> m_table;  // the columns' descriptions
  std::vector<Column> m_columns;
  Blocks m_blocks;  // m_blockCount blocks
  Blocks m_stage;   // buffering: one block
  size_t m_blockBytes = 0;    // one block's elements, all columns
  size_t m_blockLengths = 0;  // one block's lengths, all columns
  bool m_described = false;
  bool m_sized = false;
  unsigned long m_currentRow = 0;
  unsigned long m_rowBlock = 0, m_rowIndex = 0;  // the current row's block and place in it
  unsigned long m_rowsFetched = 0;
  unsigned long m_rowWidth = 0;
  unsigned long m_rowsPerBlock;
  unsigned long m_maxRows, m_maxSize, m_bufferLimit;
  unsigned long m_blockCount = 1;
  bool m_buffering;
  bool m_ownsStatement;
  bool m_allocated = false;
  unsigned long m_pieceOffset = 0;
  bool m_blockFetch = false;
  bool m_bound = false;  // the columns are bound (once, to block 0 or the stage)
  std::vector<SQLUSMALLINT> m_rowStatus;  // SQLExtendedFetch's, one per row of a block
  int32_t m_driver;
  int32_t m_dbmsKind;
  size_t m_enum = 0;
  std::vector<LongState> m_longState;  // by ordinal - 1, made on first use
};
