// GXODBC2ResultSet: the rows of one cursor of a statement handle, as the
// front end pages them. It does not move by itself (its positioning
// operations do nothing): the front end's result set gives it a page
// (SetBuffer), has it bind the columns into the page (BindBuffer) and fetch
// the next block of rows into it (FetchData), and chooses the row the
// getters read (SetRow). A forward-only result set has its own page, bound
// at construction.
//
// The page: for each column in order its values (rows per block elements of
// the column's C type size, or of its buffer size for text and bytes), then
// for each column its lengths (one SQLLEN a row), every area starting on 8
// bytes. Long columns (LONGVARCHAR, LONGVARBINARY) are never bound: they are
// read on demand in pieces with SQLGetData (GetNextBuffer, the streams), and
// a result with one fetches a row per block. SQLGetData reads the row the
// cursor stands on, so once the front end has pointed the result set at a
// page again without fetching into it (scrolling back), a long column is
// refused (0x801B013D) rather than read from another row. Blocks come with
// SQLExtendedFetch where the library offers it, else row by row.
//
// Column numbers go through the column map (identity unless SetColumnMap
// changes it) once, at the operation the caller called.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/driver_result_set.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_result_set.h"
#include "odbc2_connection.h"
#include "odbc2_handle.h"
#include "odbc2_update_buffer.h"

// Messages of the result set.
enum : uint32_t {
  GXM_ODBC2_NOCOLUMNMEMORY = 0x801B0029,
  GXM_ODBC2_DUPLICATECOLUMN = 0x801B002A,
  GXM_ODBC2_NOCTYPE = 0x801B002B,
  GXM_ODBC2_NOPAGEMEMORY = 0x801B0033,
  GXM_ODBC2_LONGCOLUMN = 0x801B0040,
  GXM_ODBC2_DATEUNREADABLE = 0x801B0048,
  GXM_ODBC2_NODATECOLUMN = 0x801B0049,
  GXM_ODBC2_NAMEMEMORY = 0x801B00C9,
  GXM_ODBC2_NOBYTES = 0x801B00CC,
  GXM_ODBC2_NOCOLUMNREAD = 0x801B00DB,
  GXM_ODBC2_CONVERSION = 0x801B0137,
  GXM_ODBC2_NOTLONGCOLUMN = 0x801B00D2,
  GXM_ODBC2_NOTDATECOLUMN = 0x801B0138,
  GXM_ODBC2_NOTANAME = 0x801B013A,
  GXM_ODBC2_LONGNOTFETCHED = 0x801B013D,
  GXM_ODBC2_NOTABLE = 0x801B013B,
  GXM_ODBC2_NOCURSORNAME = 0x801B013C,
};

// The piece GetBytes reads of a long binary column.
constexpr unsigned long GX_ODBC2_LONG_PIECE = 8192;

class GXODBC2ResultSet final : public IGXDBResultSet {
 public:
  // `statement` (may be null: a catalog result) gives the settings: maximum
  // field size and rows, fetch size and direction, type and concurrency.
  GXODBC2ResultSet(GXODBC2Connection* connection, IGXDBStatement* statement, GXODBC2HandlePtr handle,
                   const std::string& tableName);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // Whether construction described and (forward-only) bound the columns.
  bool Ready() const { return m_ready; }

  HRESULT Next(char*) override { return GX_OK; }
  HRESULT Close() override;
  HRESULT WasNull(char* out) override;
  HRESULT GetString(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetBoolean(unsigned long column, char* out) override;
  HRESULT GetByte(unsigned long column, unsigned char* out) override;
  HRESULT GetShort(unsigned long column, short* out) override;
  HRESULT GetInt(unsigned long column, int* out) override;
  HRESULT GetLong(unsigned long column, long* out) override;
  HRESULT GetFloat(unsigned long column, float* out) override;
  HRESULT GetDouble(unsigned long column, double* out) override;
  HRESULT GetDate(unsigned long column, tagGXDate* out) override;
  HRESULT GetBytes(unsigned long column, IGXBuffer** out) override;
  HRESULT GetTime(unsigned long column, tagGXTime* out) override;
  HRESULT GetTimestamp(unsigned long column, tagGXTimestamp* out) override;
  HRESULT GetAsciiStream(unsigned long column, IGXDBStream** out) override;
  HRESULT GetBinaryStream(unsigned long column, IGXDBStream** out) override;
  HRESULT GetCursorName(char* buffer, unsigned long size) override;
  HRESULT GetMetaData(IGXDBResultSetMetaData** out) override;
  HRESULT FindColumn(const char* name, unsigned long* column) override;
  HRESULT GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) override;
  HRESULT GetCurBufferSize(unsigned long* out) override;
  GX_DRIVER_RESULT_SET_POSITIONING
  // FetchData: 0 rows and 0 at the end, and on an invalid cursor state (24000).
  GX_RESULT_SET_PAGING_OVERRIDES
  HRESULT GetColumnCount(unsigned long* out) override;
  HRESULT SetFetchDirection(int) override { return GX_OK; }
  HRESULT GetFetchDirection(int* out) override;
  HRESULT SetFetchSize(int) override { return GX_OK; }
  // The rows per block.
  HRESULT GetFetchSize(int* out) override;
  HRESULT GetType(int* out) override;
  HRESULT GetConcurrency(int* out) override;
  HRESULT RowUpdated(char* out) override;
  HRESULT RowInserted(char* out) override;
  HRESULT RowDeleted(char* out) override;
  // Changing rows (concurrency 1008; else GXE_NOTAVAILABLE): the update
  // operations store a column's new value (ordinals address the columns
  // directly); InsertRow, UpdateRow (positioned on the cursor's current
  // row) and DeleteRow run on a second handle of the connection. With a
  // stream among the values, InsertRow and UpdateRow set *needData to 1:
  // the caller then asks GetBlobColumn for the column wanted and feeds it
  // with UpdateBlobPiece until GetBlobColumn gives 0. The values stay set
  // until CancelRowUpdates, MoveToInsertRow or MoveToCurrentRow.
  // UpdateString, UpdateBytes: a null text or bytes pointer stores NULL. The bytes end at the first zero byte.
  // UpdateDate, UpdateTime, UpdateTimestamp: the year from 1900, the month from 0. A column of no date or time kind: 0x801B0138, GXE_NOTAVAILABLE.
  // UpdateAsciiStream (UpdateBinaryStream): only on a long text (long binary) column, else 0x801B00D2 and GXE_NOTAVAILABLE.
  // UpdateBlobPiece: more than the stream's length: 0x801B0139, GXE_NOTAVAILABLE. -1 sends nothing.
  // InsertRow: no value set: 0, nothing run.
  GX_RESULT_SET_CHANGE_OVERRIDES

  // The driver's own: ordinal `ordinal` reads column `column` (both from 1).
  HRESULT SetColumnMap(unsigned long ordinal, unsigned long column);
  // Names (upper case) FindColumn also takes, each for the column it names.
  void SetColumnAlias(std::map<std::string, std::string> aliases) { m_aliases = std::move(aliases); }

  // The current row's value of `column` (after the map) as the page holds
  // it, at most `size` bytes into `buffer` (text terminated); GXE_NOTAVAILABLE
  // for a long column.
  HRESULT GetValue(unsigned long column, void* buffer, unsigned long size);

  unsigned long RowsPerBlock() const { return m_rowsPerBlock; }
  bool BlockFetch() const { return m_blockFetch; }

 private:
  ~GXODBC2ResultSet();

  struct Column {
    std::string name;
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT cType = 0;
    unsigned long kind = 0;    // SQLTypeToDBType
    size_t bufferSize = 0;     // bytes of a text or binary element; 0 for a long column
    size_t stride = 0;         // bytes of one element in the page
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    bool isLong = false;
    size_t dataOffset = 0, lengthOffset = 0;
  };

  const odbc2_vector_t* Odbc() const { return m_conn->Odbc(); }
  SQLHSTMT Handle() const { return m_handle ? m_handle->Get() : SQL_NULL_HSTMT; }
  HRESULT Failed(const char* context, SQLHDBC hdbc = SQL_NULL_HDBC);
  HRESULT Describe();
  void Layout();
  void PointInto(unsigned char* page);
  // The column an ordinal reads, 0 when outside.
  unsigned long Mapped(unsigned long ordinal) const {
    return ordinal >= 1 && ordinal <= m_map.size() ? m_map[ordinal - 1] : 0;
  }
  size_t RowInBlock() const {
    return m_row > 0 ? static_cast<size_t>(m_row - 1) % m_rowsPerBlock : 0;
  }
  const unsigned char* Element(const Column& c) const { return m_page + c.dataOffset + RowInBlock() * c.stride; }
  SQLLEN Length(const Column& c) const {
    return reinterpret_cast<const SQLLEN*>(m_page + c.lengthOffset)[RowInBlock()];
  }
  bool IsNull(const Column& c) const { return !c.isLong && m_page && Length(c) == SQL_NULL_DATA; }
  // The getters on a mapped column (checked: 1..count).
  HRESULT Long(unsigned long column, int64_t* out);
  HRESULT Double(unsigned long column, double* out);
  HRESULT Text(unsigned long column, char* buffer, unsigned long size);
  HRESULT DateString(unsigned long column, char* buffer, unsigned long size);
  HRESULT Bytes(unsigned long column, IGXBuffer** out);
  HRESULT Piece(unsigned long column, unsigned long size, IGXBuffer** out);
  HRESULT Timestamp(unsigned long column, TIMESTAMP_STRUCT* out, unsigned long* kind);
  // Whether the date/time getter `as`, which takes columns of kind `kind` and GXDT_DATETIME, may
  // read this column; another kind is logged as not convertible.
  bool DateTimeKind(unsigned long column, unsigned long kind, const char* as);
  HRESULT ValueBuffer(unsigned long column, IGXBuffer** out);
  // The row status of the current row, or 0.
  SQLUSMALLINT Status() const;
  // Row changes (odbc2_rs_update.cpp).
  void AllocUpdateBuffer();
  // The column `ordinal` of the update buffer: GXE_NOTAVAILABLE without one
  // (not updatable), GXE_CF_POINTER outside the columns.
  HRESULT Target(unsigned long ordinal, const GXODBC2UpdateColumn** out) const;
  HRESULT Store(unsigned long ordinal, GXODBC2UpdateValue value);
  // A stream into a long text (`text`) or long binary column.
  HRESULT StoreStream(unsigned long ordinal, unsigned long length, bool text);
  // The cursor's name into `*name`; GXE_NOTAVAILABLE (logged) without one.
  HRESULT CursorName(const char* what, std::string* name);
  // Runs a generated statement on the update handle, its parameters bound.
  HRESULT RunChange(const char* what, const char* trace, const std::string& text,
                    std::vector<GXODBC2UpdateParam> params, unsigned long* needData);
  // A name refused by the statement builders, logged.
  HRESULT NotAName(const char* what, const std::string& name);
  // The update handle out of a data-at-execution state left unfinished.
  void EndPendingData();

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXODBC2Connection> m_conn;
  GXPtr<GXODBC2Module> m_module;
  GXPtr<IGXDBStatement> m_statement;
  GXODBC2HandlePtr m_handle;
  GXPtr<GXJDBCDataError> m_error;
  long m_driver;
  int32_t m_dbmsKind;
  std::vector<Column> m_columns;
  std::vector<unsigned long> m_map;
  std::map<std::string, unsigned long> m_byName;  // upper-case name -> column
  std::map<std::string, std::string> m_aliases;
  size_t m_pageSize = 0;
  std::unique_ptr<unsigned char[]> m_ownPage;
  unsigned char* m_page = nullptr;
  std::vector<SQLUSMALLINT> m_rowStatus;
  unsigned long m_rowsPerBlock = 10;
  unsigned long m_longColumns = 0;
  unsigned long m_maxFieldSize = 32768;
  int m_maxRows = 0;
  int m_type = GX_JDBC_TYPE_FORWARD_ONLY;
  int m_concurrency = GX_JDBC_CONCUR_READ_ONLY;
  int m_direction = GX_JDBC_FETCH_FORWARD;
  int m_row = 0;
  long m_lastRead = -1;               // the column of the last value read
  unsigned long m_longOffset = 0;     // bytes of long data handed out since the fetch
  unsigned long m_lastPiece = 0;
  bool m_longNull = false;          // the last piece read found NULL
  bool m_onFetchedRow = true;       // the page holds the rows fetched last (long columns readable)
  bool m_blockFetch = false;
  bool m_ready = false;
  bool m_closed = false;
  std::string m_tableName;
  // Row changes: the new values, the handle their statements run on, the
  // parameters of the last one (bound until the next), the stream being fed.
  std::unique_ptr<GXODBC2UpdateBuffer> m_update;
  GXODBC2HandlePtr m_updateHandle;
  std::vector<GXODBC2UpdateParam> m_updateParams;
  bool m_updatePending = false;
  unsigned long m_feeding = 0;
  uint64_t m_fed = 0;
};
