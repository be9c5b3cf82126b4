/*
 * Reads the rows of an executed ODBC statement and hands single column values out in the caller's
 * type. The constructor describes the columns and lays out a page, a block of memory with room for
 * one block of rows. FetchData has the driver fill that page through bound columns, SetRow chooses
 * a row in it, and the getters copy from it and convert. Long columns have no place in the page:
 * Piece reads them from the driver in parts while the cursor stands on the fetched row. Several
 * result sets may share one statement handle, so the handle remembers whose page is bound and
 * FetchData binds again when that has changed.
 */
#include "odbc2_result_set.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver_kit/odbc_types.h"
#include "gx/log_args.h"
#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "jdbc/common/jdbc_stream.h"
#include "odbc2_error.h"
#include "odbc2_rs_metadata.h"

namespace {

// Indexed by month minus one, so DateString checks that the month lies in 1..12 before it looks
// here.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Rounds up to a multiple of 8, which keeps column starts in the page aligned for 8-byte values: 1
// gives 8, 8 stays 8, 11 gives 16.
size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// Bytes of one value of a fixed-size C type; 0 for text and bytes.
size_t CTypeSize(SQLSMALLINT c) {
  // Describe falls back to the column's buffer size as its stride when this answers 0, so a new
  // fixed-size C type has to be added here as well.
  switch (c) {
    case SQL_C_LONG: return sizeof(SQLINTEGER);
    case SQL_C_SBIGINT: return sizeof(SQLBIGINT);
    case SQL_C_DOUBLE: return sizeof(SQLDOUBLE);
    case SQL_C_DATE: return sizeof(DATE_STRUCT);
    case SQL_C_TIME: return sizeof(TIME_STRUCT);
    case SQL_C_TIMESTAMP: return sizeof(TIMESTAMP_STRUCT);
    default: return 0;
  }
}

// Columns of these types are not bound and take no room in the page. They also force one row per
// block, and their data is reached through Piece.
bool IsLongType(SQLSMALLINT t) { return t == SQL_LONGVARCHAR || t == SQL_LONGVARBINARY || t == SQL_WLONGVARCHAR; }

// The bytes a column of SQL type `t` with transfer length `length` takes in a row.
size_t BufferSize(SQLSMALLINT t, SQLLEN length) {
  // A negative length from the driver counts as 0, since as an unsigned number it would become
  // huge.
  const size_t l = length < 0 ? 0 : static_cast<size_t>(length);
  size_t size;
  switch (t) {
    case SQL_BIT: case SQL_TINYINT: case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTEGER: case SQL_SMALLINT:
    case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: case SQL_BIGINT:
      size = 8;
      break;
    case SQL_LONGVARCHAR: case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
      // One byte more than the text for the terminator, up to 65536 in total. A length of 10 gives
      // 11, which is aligned to 16; a length of 70000 gives 65536, so the text is cut to 65535
      // characters.
      size = l < 65536 ? l + 1 : 65536;
      break;
    // Other types, bytes among them, need no terminator: a length of 20 gives 20, aligned to 24.
    default: size = l < 65536 ? l : 65535; break;
  }
  // At least 1 before aligning, so a column reported with length 0 still gets 8 bytes.
  return Align8(std::max<size_t>(size, 1));
}

// Names for the conversion messages in the log. The three date and time kinds share one name.
const char* KindName(unsigned long kind) {
  switch (kind) {
    case GXDT_BINARY: return "BINARY";
    case GXDT_DATE: case GXDT_TIME: case GXDT_DATETIME: return "DATETIME";
    case GXDT_INT: return "INTEGER";
    case GXDT_DOUBLE: return "DOUBLE";
    case GXDT_TEXT: return "STRING";
    default: return "UNKNOWN";
  }
}

std::string Upper(const char* text) {
  std::string s(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Cuts the text to the buffer and always ends it with a zero. The size must be at least 1, because
// size - 1 would wrap around for 0; GetString checks this before it gets here.
HRESULT CopyText(const char* text, size_t length, char* buffer, unsigned long size) {
  const size_t n = std::min<size_t>(length, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return GX_OK;
}

}  // namespace

// --- Life -------------------------------------------------------------------------

GXODBC2ResultSet::GXODBC2ResultSet(GXODBC2Connection* connection, IGXDBStatement* statement, GXODBC2HandlePtr handle,
                                   const std::string& tableName)
    : m_conn(GXPtr<GXODBC2Connection>::Share(connection)),
      m_module(GXPtr<GXODBC2Module>::Share(connection->Module())),
      m_statement(GXPtr<IGXDBStatement>::Share(statement)),
      m_handle(std::move(handle)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_driver(connection->DriverIndex()),
      m_dbmsKind(connection->DbmsKind()),
      m_tableName(tableName.substr(0, 255)) {
  // These defaults hold when no statement is given: 10 rows per block, and the members keep their
  // initial values. The results of the statement's getters are not checked.
  int fetchSize = 10;
  if (statement) {
    statement->GetMaxFieldSize(&m_maxFieldSize);
    statement->GetMaxRows(&m_maxRows);
    statement->GetFetchSize(&fetchSize);
    statement->GetFetchDirection(&m_direction);
    statement->GetResultSetConcurrency(&m_concurrency);
    statement->GetResultSetType(&m_type);
  }
  // A fetch size of 0 or less means 10 rows. This is still a wish: updatable sets, drivers without
  // SQLExtendedFetch and long columns bring it down to 1 below.
  m_rowsPerBlock = fetchSize > 0 ? static_cast<unsigned long>(fetchSize) : 10;
  // Each early return from here on leaves m_ready unset, which is how a failed construction shows,
  // as a constructor has no result.
  if (!Handle()) return;
  SQLUSMALLINT supported = 0;
  if (!GXOdbcOk(Odbc()->SQLGetFunctions(m_conn->Handle(), SQL_API_SQLEXTENDEDFETCH, &supported))) {
    Failed("SQLGetFunctions", m_conn->Handle());
    return;
  }
  m_blockFetch = supported != 0;
  // Without block fetching FetchData uses SQLFetch, which brings one row, so the page must be laid
  // out for one row too.
  if (!m_blockFetch || m_concurrency == GX_JDBC_CONCUR_UPDATABLE) {
    m_blockFetch = false;
    m_rowsPerBlock = 1;
  }
  if (Describe() != GX_OK) return;
  // SQLGetData reads from the row the cursor stands on, so a set with long columns moves one row
  // at a time.
  if (m_longColumns) m_rowsPerBlock = 1;
  if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE) AllocUpdateBuffer();
  // The number of rows per block must be final here: the offsets, the page size and the status
  // array are computed from it, and the driver writes by them.
  Layout();
  m_rowStatus.assign(m_rowsPerBlock, 0);
  // A forward-only set owns its page and binds it at once. Other types wait for the caller to ask
  // GetPageSize and give a page with SetBuffer; until then FetchData answers GXE_NOTAVAILABLE.
  if (m_type == GX_JDBC_TYPE_FORWARD_ONLY) {
    m_ownPage.reset(new (std::nothrow) unsigned char[m_pageSize]());
    if (!m_ownPage) {
      m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOPAGEMEMORY, GX_ODBC2_ERROR, GX_MSGARG_END);
      return;
    }
    PointInto(m_ownPage.get());
    if (BindBuffer() != GX_OK) return;
  }
  m_ready = true;
}

GXODBC2ResultSet::~GXODBC2ResultSet() { Close(); }

HRESULT GXODBC2ResultSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBResultSet, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}},
                      GX_CFDLL_CODES);
}

// May be called more than once, also by the destructor after an explicit call; m_closed makes
// later calls do nothing.
HRESULT GXODBC2ResultSet::Close() {
  if (m_closed) return GX_OK;
  m_closed = true;
  EndPendingData();
  m_updateHandle.reset();
  m_updateParams.clear();
  m_update.reset();
  // The handle's columns stay bound only while they point into a page of ours.
  if (m_handle && m_handle->Binder() == this) {
    // Must come before m_ownPage is freed: the driver keeps the addresses given to SQLBindCol and
    // would write into freed memory if the handle were fetched from again. When another result set
    // is the binder, its columns are left alone.
    Odbc()->SQLFreeStmt(Handle(), SQL_UNBIND);
    m_handle->SetBinder(nullptr);
  }
  m_handle.reset();
  // A page given through SetBuffer is just forgotten here and stays with its owner; the set frees
  // nothing but m_ownPage.
  m_page = nullptr;
  m_ownPage.reset();
  m_statement.reset();
  return GX_OK;
}

// Logs the driver's diagnostics and reduces the outcome to two codes, so that callers can tell a
// lost connection from other failures.
HRESULT GXODBC2ResultSet::Failed(const char* context, SQLHDBC hdbc) {
  return DSODBCLogError(m_module.get(), &m_conn->Login(), hdbc, Handle(), m_driver, context, m_error.get()) ==
                 GXE_JDBC_CONNLOST
             ? GXE_JDBC_CONNLOST
             : GXE_NOTAVAILABLE;
}

// --- Description and page ---------------------------------------------------------

HRESULT GXODBC2ResultSet::Describe() {
  // Fills m_columns and the two ways to reach a column: m_map by ordinal and m_byName by
  // upper-case name. It stops at the first driver call that fails, except for the label lookup,
  // which has a fallback.
  const odbc2_vector_t* v = Odbc();
  SQLHSTMT h = Handle();
  SQLSMALLINT count = 0;
  if (!GXOdbcOk(v->SQLNumResultCols(h, &count))) return Failed("NumResultCols");
  m_columns.clear();
  m_columns.resize(static_cast<size_t>(std::max<SQLSMALLINT>(count, 0)));
  // Starts as the identity, filled in the loop: ordinal 1 reads column 1. SetColumnMap can change
  // it later.
  m_map.resize(m_columns.size());
  for (SQLUSMALLINT i = 1; i <= m_columns.size(); ++i) {
    Column& c = m_columns[i - 1];
    SQLCHAR name[200] = "";
    SQLSMALLINT nameLength = 0;
    if (!GXOdbcOk(v->SQLDescribeCol(h, i, name, sizeof name, &nameLength, &c.sqlType, &c.precision, &c.scale,
                                    &c.nullable)))
      return Failed("DescribeCol");
    // Informix may report a scale of -1; 0 makes it count as having no decimals.
    if (m_dbmsKind == GX_DBMS_INFORMIX && c.scale == -1) c.scale = 0;
    c.name = reinterpret_cast<const char*>(name);
    // A column without a name, such as an expression, takes its label, and failing that a made-up
    // name: the third column becomes "column3". So a column always has a name to be found by.
    if (c.name.empty()) {
      if (!v->SQLColAttributes) return GXE_NOTAVAILABLE;
      SQLCHAR label[200] = "";
      SQLSMALLINT labelLength = 0;
      if (GXOdbcOk(v->SQLColAttributes(h, i, SQL_COLUMN_LABEL, label, sizeof label, &labelLength, nullptr)))
        c.name = reinterpret_cast<const char*>(label);
      if (c.name.empty()) c.name = "column" + std::to_string(i);
    }
    SQLLEN length = 0;
    if (v->SQLColAttributes && !GXOdbcOk(v->SQLColAttributes(h, i, SQL_COLUMN_LENGTH, nullptr, 0, nullptr, &length)))
      return Failed("ColAttributes");
    // Where the driver has no SQLColAttributes, the precision from SQLDescribeCol stands in for
    // the transfer length.
    if (!v->SQLColAttributes) length = static_cast<SQLLEN>(c.precision);
    c.kind = SQLTypeToDBType(c.sqlType);
    c.cType = SQLTypeToSQLCType(c.sqlType);
    // Logged but not fatal: BindBuffer leaves such a column out and the others stay readable.
    if (c.cType == 0)
      m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOCTYPE, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                              static_cast<long>(c.sqlType), GX_MSGARG_END);
    c.isLong = IsLongType(c.sqlType);
    if (c.isLong) ++m_longColumns;
    c.bufferSize = c.isLong ? 0 : BufferSize(c.sqlType, length);
    const size_t fixed = CTypeSize(c.cType);
    // The distance between two rows' values of this column. Fixed-size types use their exact C
    // size, because the driver steps by that size for them in a block fetch; text and bytes use
    // the buffer size; long columns take nothing.
    c.stride = c.isLong ? 0 : fixed ? fixed : c.bufferSize;
    m_map[i - 1] = i;
    // A second column of one name is reachable by its number only.
    const std::string key = Upper(c.name.c_str());
    if (!m_byName.emplace(key, i).second)
      m_module->LogNonDBError(m_error.get(), GXM_ODBC2_DUPLICATECOLUMN, GX_ODBC2_WARNING, GX_MSGARG_STRING,
                              c.name.c_str(), GX_MSGARG_END);
  }
  return GX_OK;
}

// Places the values column by column, with the rows of a column side by side, then the length
// arrays in the same order. With 10 rows, a 4-byte integer and a text of stride 16, the values
// start at 0 and 40; with 8-byte lengths, these start at 200 and 280 and the page has 360 bytes.
void GXODBC2ResultSet::Layout() {
  size_t offset = 0;
  for (Column& c : m_columns) {
    c.dataOffset = offset;
    offset += Align8(c.stride * m_rowsPerBlock);
  }
  for (Column& c : m_columns) {
    c.lengthOffset = offset;
    offset += Align8(sizeof(SQLLEN) * m_rowsPerBlock);
  }
  m_pageSize = std::max<size_t>(offset, 8);
}

void GXODBC2ResultSet::PointInto(unsigned char* page) { m_page = page; }

// The size a page for SetBuffer must have. It is fixed once the constructor has run.
HRESULT GXODBC2ResultSet::GetPageSize(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = static_cast<unsigned long>(m_pageSize);
  return GX_OK;
}

// Lets a caller keep several blocks of rows, one per page, and switch between them. The page must
// hold m_pageSize bytes, as both the copy and the next fetch use its full length, and it must live
// as long as it is in use here.
HRESULT GXODBC2ResultSet::SetBuffer(unsigned char* page, char copy) {
  if (!page) return GXE_POINTER;
  // Copying a page onto itself is skipped, since memcpy does not allow overlapping memory.
  if (copy && m_page && m_page != page) std::memcpy(page, m_page, m_pageSize);
  const bool moved = page != m_page;
  PointInto(page);
  // A page given without a copy holds rows fetched before (or none yet): the
  // cursor no longer stands on them.
  if (!copy) m_onFetchedRow = false;
  // The handle's columns point into the old page: bound again before the next fetch.
  if (moved && m_handle && m_handle->Binder() == this) m_handle->SetBinder(nullptr);
  return GX_OK;
}

HRESULT GXODBC2ResultSet::BindBuffer() {
  if (!m_page || !Handle()) return GX_OK;
  const odbc2_vector_t* v = Odbc();
  SQLHSTMT h = Handle();
  // Drops the columns bound by an earlier page or result set, whose addresses may no longer be
  // valid. A failure is logged and binding goes on.
  if (!GXOdbcOk(v->SQLFreeStmt(h, SQL_UNBIND))) Failed("BindBuffer: SQLFreeStmt");
  // The rowset size must equal the rows the page was laid out for; with a larger one the driver
  // would write past a column's part of the page.
  if (m_blockFetch && !GXOdbcOk(v->SQLSetStmtOption(h, SQL_ROWSET_SIZE, m_rowsPerBlock)))
    Failed("BindBuffer: SQLSetStmtOption");
  // Cleared first and set again at the end, so that a bind which fails halfway leaves no owner and
  // the next fetch binds from the start.
  m_handle->SetBinder(nullptr);
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const Column& c = m_columns[i];
    // Long columns are read with SQLGetData, and a column without a C type cannot be bound.
    if (c.isLong || c.cType == 0) continue;
    const SQLRETURN rc = v->SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), c.cType, m_page + c.dataOffset,
                                       static_cast<SQLLEN>(c.stride), reinterpret_cast<SQLLEN*>(m_page + c.lengthOffset));
    // A result the log function rates as a warning lets the loop go on to the next column.
    if (!GXOdbcOk(rc) &&
        DSODBCLogError(m_module.get(), &m_conn->Login(), SQL_NULL_HDBC, h, m_driver, "BindBuffer: SQLBindCol",
                       m_error.get()) != GX_ODBC2_LOG_WARNING)
      return GXE_NOTAVAILABLE;
  }
  m_handle->SetBinder(this);
  return GX_OK;
}

// Fetches the next block into the current page and answers how many rows came. The end of the rows
// is GX_OK with 0 rows, not an error, so callers have to look at the count.
HRESULT GXODBC2ResultSet::FetchData(int* rows) {
  if (!rows) return GXE_CF_POINTER;
  *rows = 0;
  // The count of long data read so far belongs to one row, so it starts again with each fetch.
  m_longOffset = 0;
  if (!Handle() || !m_page) return GXE_NOTAVAILABLE;
  // Another result set over the handle bound its own page since.
  if (m_handle->Binder() != this)
    if (HRESULT hr = BindBuffer(); hr != GX_OK) return hr;
  const odbc2_vector_t* v = Odbc();
  SQLRETURN rc;
  if (m_blockFetch) {
    SQLULEN received = 0;
    rc = v->SQLExtendedFetch(Handle(), SQL_FETCH_NEXT, 0, &received, m_rowStatus.data());
    if (GXOdbcOk(rc)) *rows = static_cast<int>(received);
  } else {
    rc = v->SQLFetch(Handle());
    if (GXOdbcOk(rc)) *rows = 1;
  }
  if (GXOdbcOk(rc) || rc == SQL_NO_DATA) {
    // Piece relies on this flag: long data can be read only while the cursor stands on a row.
    m_onFetchedRow = *rows > 0;
    return GX_OK;
  }
  // An invalid cursor state (no result, or a closed cursor) is the end of the rows.
  const GXODBC2Diag diag = DSODBCReadDiag(m_module.get(), SQL_NULL_HDBC, Handle(), m_driver);
  if (diag.read && diag.state == "24000") return GX_OK;
  return DSODBCReportDiag(m_module.get(), &m_conn->Login(), m_driver, "FetchData", m_error.get(), diag) ==
                 GXE_JDBC_CONNLOST
             ? GXE_JDBC_CONNLOST
             : GXE_NOTAVAILABLE;
}

// Chooses the row the getters read. The number is not checked here, so the caller must keep it
// within the rows that were fetched.
HRESULT GXODBC2ResultSet::SetRow(int row) {
  m_row = row;
  return GX_OK;
}

// The length of the piece Piece delivered last; 0 after a null, at the end of the data or after a
// failed read.
HRESULT GXODBC2ResultSet::GetCurBufferSize(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_lastPiece;
  return GX_OK;
}

// Makes an ordinal read another column, as when the caller sees the columns in a different order.
// Both numbers start at 1. GetValue takes the column number itself and does not pass through this
// map.
HRESULT GXODBC2ResultSet::SetColumnMap(unsigned long ordinal, unsigned long column) {
  if (ordinal < 1 || ordinal > m_map.size() || column < 1 || column > m_columns.size()) return GXE_CF_POINTER;
  m_map[ordinal - 1] = column;
  return GX_OK;
}

// --- Reading values -----------------------------------------------------------------

HRESULT GXODBC2ResultSet::GetValue(unsigned long column, void* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  auto* out = static_cast<unsigned char*>(buffer);
  // For a null nothing more than this byte is written, so the typed callers set their variables to
  // 0 beforehand.
  out[0] = 0;
  if (column < 1 || column > m_columns.size() || !m_page) return GXE_NOTAVAILABLE;
  const Column& c = m_columns[column - 1];
  if (c.isLong) return GXE_NOTAVAILABLE;
  // Noted before the null test, so WasNull can answer for this column whether it is null or not.
  m_lastRead = static_cast<long>(column);
  const SQLLEN length = Length(c);
  // A null is a success; WasNull tells it from an empty text or a 0.
  if (length == SQL_NULL_DATA) return GX_OK;
  const unsigned char* element = Element(c);
  if (c.cType == SQL_C_CHAR) {
    // Text the driver cut to the element still ends inside it.
    const size_t n = std::min<size_t>({static_cast<size_t>(std::max<SQLLEN>(length, 0)), c.bufferSize - 1,
                                       static_cast<size_t>(size) - 1});
    std::memcpy(out, element, n);
    out[n] = 0;
  } else if (c.cType == SQL_C_BINARY) {
    const size_t n = std::min<size_t>({static_cast<size_t>(std::max<SQLLEN>(length, 0)), c.bufferSize,
                                       static_cast<size_t>(size)});
    // No terminator is added to bytes, and the number copied is not reported.
    std::memcpy(out, element, n);
  } else {
    // A fixed-size value: the element is its C type's size whatever length
    // the driver reports (some report the column's storage size).
    std::memcpy(out, element, std::min<size_t>(c.stride, size));
  }
  return GX_OK;
}

// Answers for the column read last, so it must be called before the next getter and before the row
// changes. A long column has no length in the page; its answer is what the last Piece found.
HRESULT GXODBC2ResultSet::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  if (m_lastRead < 0) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOCOLUMNREAD, GX_ODBC2_ERROR, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  const Column& c = m_columns[static_cast<size_t>(m_lastRead) - 1];
  *out = c.isLong ? (m_longNull ? 1 : 0) : IsNull(c) ? 1 : 0;
  return GX_OK;
}

// The common path of the integer getters: reads the column in its own C type, then converts. Dates
// and bytes are refused and logged. A null gives 0 with GX_OK.
HRESULT GXODBC2ResultSet::Long(unsigned long column, int64_t* out) {
  *out = 0;
  const Column& c = m_columns[column - 1];
  switch (c.kind) {
    case GXDT_INT: {
      if (c.cType == SQL_C_SBIGINT) return GetValue(column, out, sizeof *out);
      int32_t v = 0;
      HRESULT hr = GetValue(column, &v, sizeof v);
      *out = v;
      return hr;
    }
    case GXDT_DOUBLE: {
      double d = 0;
      HRESULT hr = GetValue(column, &d, sizeof d);
      *out = d >= 9.2e18 ? INT64_MAX : d <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(d);
      return hr;
    }
    case GXDT_TEXT: {
      if (c.isLong) break;
      std::string text(c.bufferSize, '\0');
      HRESULT hr = GetValue(column, text.data(), static_cast<unsigned long>(text.size()));
      *out = std::strtoll(text.c_str(), nullptr, 10);
      return hr;
    }
    default: break;
  }
  m_module->LogNonDBError(m_error.get(), GXM_ODBC2_CONVERSION, GX_ODBC2_ERROR, GX_MSGARG_STRING, KindName(c.kind),
                          GX_MSGARG_STRING, "INTEGER", GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

// The counterpart of Long for floating point. Integers go through Long, so both integer widths are
// handled in one place.
HRESULT GXODBC2ResultSet::Double(unsigned long column, double* out) {
  *out = 0;
  const Column& c = m_columns[column - 1];
  switch (c.kind) {
    case GXDT_DOUBLE: return GetValue(column, out, sizeof *out);
    case GXDT_INT: {
      int64_t v = 0;
      HRESULT hr = Long(column, &v);
      *out = static_cast<double>(v);
      return hr;
    }
    case GXDT_TEXT: {
      if (c.isLong) break;
      std::string text(c.bufferSize, '\0');
      HRESULT hr = GetValue(column, text.data(), static_cast<unsigned long>(text.size()));
      *out = std::strtod(text.c_str(), nullptr);
      return hr;
    }
    default: break;
  }
  m_module->LogNonDBError(m_error.get(), GXM_ODBC2_CONVERSION, GX_ODBC2_ERROR, GX_MSGARG_STRING, KindName(c.kind),
                          GX_MSGARG_STRING, "DOUBLE", GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

// Every typed getter: the column mapped once, its number checked.
#define GX_RS_COLUMN(ordinal)                          \
  const unsigned long column = Mapped(ordinal);        \
  if (column == 0 || !m_page) return GXE_CF_POINTER

HRESULT GXODBC2ResultSet::GetLong(unsigned long ordinal, long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  // The macro declares `column` and returns GXE_CF_POINTER by itself when the ordinal has no
  // column or there is no page yet.
  GX_RS_COLUMN(ordinal);
  int64_t v = 0;
  HRESULT hr = Long(column, &v);
  *out = static_cast<long>(v);
  return hr;
}

HRESULT GXODBC2ResultSet::GetInt(unsigned long ordinal, int* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  GX_RS_COLUMN(ordinal);
  int64_t v = 0;
  HRESULT hr = Long(column, &v);
  *out = static_cast<int>(v);
  return hr;
}

// Goes through GetInt, which does the mapping and conversion and returns the error code; the same
// holds for GetByte and GetBoolean.
HRESULT GXODBC2ResultSet::GetShort(unsigned long ordinal, short* out) {
  if (!out) return GXE_POINTER;
  int v = 0;
  HRESULT hr = GetInt(ordinal, &v);
  *out = static_cast<short>(v);
  return hr;
}

HRESULT GXODBC2ResultSet::GetByte(unsigned long ordinal, unsigned char* out) {
  if (!out) return GXE_POINTER;
  int v = 0;
  HRESULT hr = GetInt(ordinal, &v);
  *out = static_cast<unsigned char>(v);
  return hr;
}

HRESULT GXODBC2ResultSet::GetBoolean(unsigned long ordinal, char* out) {
  if (!out) return GXE_POINTER;
  int v = 0;
  HRESULT hr = GetInt(ordinal, &v);
  *out = static_cast<char>(v & 0xFF);
  return hr;
}

// Takes the ordinal through the map, then leaves the conversion to Double.
HRESULT GXODBC2ResultSet::GetDouble(unsigned long ordinal, double* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  GX_RS_COLUMN(ordinal);
  return Double(column, out);
}

HRESULT GXODBC2ResultSet::GetFloat(unsigned long ordinal, float* out) {
  if (!out) return GXE_POINTER;
  double d = 0;
  HRESULT hr = GetDouble(ordinal, &d);
  *out = static_cast<float>(d);
  return hr;
}

// Long columns are refused here, since their data is not in the page.
HRESULT GXODBC2ResultSet::Text(unsigned long column, char* buffer, unsigned long size) {
  const Column& c = m_columns[column - 1];
  if (c.isLong) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_LONGCOLUMN, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(column), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  return GetValue(column, buffer, size);
}

// Brings the three date and time kinds into one structure. It is zeroed first, so the parts a
// column lacks, and a null, read as 0. `kind` tells the caller which parts have meaning.
HRESULT GXODBC2ResultSet::Timestamp(unsigned long column, TIMESTAMP_STRUCT* out, unsigned long* kind) {
  std::memset(out, 0, sizeof *out);
  const Column& c = m_columns[column - 1];
  *kind = c.kind;
  switch (c.kind) {
    case GXDT_DATETIME: return GetValue(column, out, sizeof *out);
    case GXDT_DATE: {
      DATE_STRUCT d{};
      HRESULT hr = GetValue(column, &d, sizeof d);
      out->year = d.year;
      out->month = d.month;
      out->day = d.day;
      return hr;
    }
    case GXDT_TIME: {
      TIME_STRUCT t{};
      HRESULT hr = GetValue(column, &t, sizeof t);
      out->hour = t.hour;
      out->minute = t.minute;
      out->second = t.second;
      return hr;
    }
    default: return GXE_NOTAVAILABLE;
  }
}

// Writes a time as "14:05:09" and the other kinds as "Mar 05 2024 14:05:09". A date without a time
// ends in "00:00:00".
HRESULT GXODBC2ResultSet::DateString(unsigned long column, char* buffer, unsigned long size) {
  buffer[0] = 0;
  const Column& c = m_columns[column - 1];
  if (c.kind != GXDT_DATE && c.kind != GXDT_TIME && c.kind != GXDT_DATETIME) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NODATECOLUMN, GX_ODBC2_ERROR, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  TIMESTAMP_STRUCT ts{};
  unsigned long kind = 0;
  if (HRESULT hr = Timestamp(column, &ts, &kind); hr != GX_OK) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_DATEUNREADABLE, GX_ODBC2_ERROR, GX_MSGARG_END);
    return hr;
  }
  char text[64];
  if (kind == GXDT_TIME) {
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", ts.hour, ts.minute, ts.second);
  } else {
    // All zeros is what a null leaves behind in Timestamp, so it counts as no value instead of
    // being written as a date.
    if (ts.year == 0 && ts.month == 0 && ts.day == 0 && ts.hour == 0 && ts.minute == 0 && ts.second == 0)
      return GXE_NOTAVAILABLE;
    // Guards the lookup in kMonths.
    if (ts.month < 1 || ts.month > 12) return GXE_NOTAVAILABLE;
    std::snprintf(text, sizeof text, "%s %02u %04d %02u:%02u:%02u", kMonths[ts.month - 1], ts.day, ts.year, ts.hour,
                  ts.minute, ts.second);
  }
  // A buffer too small for the whole text gets as much of it as fits.
  return CopyText(text, std::strlen(text), buffer, size);
}

// Converts any kind of column to text. Unlike the numeric getters it answers GXE_NOTAVAILABLE for
// a null, with an empty buffer.
HRESULT GXODBC2ResultSet::GetString(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  buffer[0] = 0;
  GX_RS_COLUMN(ordinal);
  const Column& c = m_columns[column - 1];
  if (IsNull(c)) {
    // The null path never reaches GetValue, so the column is noted here for WasNull.
    m_lastRead = static_cast<long>(column);
    return GXE_NOTAVAILABLE;
  }
  char text[64];
  switch (c.kind) {
    case GXDT_INT: {
      int64_t v = 0;
      if (HRESULT hr = Long(column, &v); hr != GX_OK) return hr;
      std::snprintf(text, sizeof text, "%" PRId64, v);
      return CopyText(text, std::strlen(text), buffer, size);
    }
    case GXDT_DOUBLE: {
      double d = 0;
      if (HRESULT hr = Double(column, &d); hr != GX_OK) return hr;
      // Without a positive scale the value has six decimals: 3 gives "3.000000". Otherwise
      // precision is the minimum width and scale the decimals, both limited to 16: 12.5 with
      // precision 10 and scale 2 gives "12.50" with five blanks before it.
      if (c.scale <= 0)
        std::snprintf(text, sizeof text, "%lf", d);
      else
        std::snprintf(text, sizeof text, "%*.*lf", static_cast<int>(std::min<SQLULEN>(c.precision, 16)),
                      static_cast<int>(std::min<SQLSMALLINT>(c.scale, 16)), d);
      return CopyText(text, std::strlen(text), buffer, size);
    }
    case GXDT_DATE: case GXDT_TIME: case GXDT_DATETIME: return DateString(column, buffer, size);
    case GXDT_BINARY: {
      GXPtr<IGXBuffer> bytes;
      if (HRESULT hr = Bytes(column, bytes.put()); hr != GX_OK) return hr;
      // Bytes can succeed without a buffer, for a null or a type it does not read as bytes, hence
      // the test for null first.
      if (!bytes || bytes->GetSize() == 0) return GXE_NOTAVAILABLE;
      const char* from = reinterpret_cast<const char*>(bytes->GetAddress());
      size_t limit = bytes->GetSize();
      if (m_maxFieldSize) limit = std::min<size_t>(limit, m_maxFieldSize);
      // The bytes are taken as text, so they end at the first zero byte or at the field size
      // limit, whichever comes first.
      const size_t n = strnlen(from, limit);
      if (n == 0) return GXE_NOTAVAILABLE;
      return CopyText(from, n, buffer, size);
    }
    default:
      if (c.isLong) {
        // A long text column read as a whole: its first pieces, up to the buffer.
        size_t written = 0;
        // Keeps one byte free for the terminator. With a buffer of 100 bytes the first piece asks
        // for at most 99.
        while (written + 1 < size) {
          GXPtr<IGXBuffer> piece;
          HRESULT hr = Piece(column, std::min<unsigned long>(GX_ODBC2_LONG_PIECE, size - 1 - written), piece.put());
          // The end of the data and a null both end the loop normally; what was read so far is the
          // result.
          if (hr == GXE_JDBC_NOMOREDATA || (hr == GX_OK && !piece)) break;
          if (hr != GX_OK) return hr;
          const size_t n = strnlen(reinterpret_cast<const char*>(piece->GetAddress()), piece->GetSize());
          std::memcpy(buffer + written, piece->GetAddress(), std::min(n, size - 1 - written));
          written += std::min(n, size - 1 - written);
        }
        buffer[written] = 0;
        return GX_OK;
      }
      return Text(column, buffer, size);
  }
}

// A full date and time column serves both GetDate and GetTime, while a pure date cannot give a
// time, nor a time a date. `as` is just the name of the wanted type in the log.
bool GXODBC2ResultSet::DateTimeKind(unsigned long column, unsigned long kind, const char* as) {
  const Column& c = m_columns[column - 1];
  if (c.kind == kind || c.kind == GXDT_DATETIME) return true;
  m_module->LogNonDBError(m_error.get(), GXM_ODBC2_CONVERSION, GX_ODBC2_ERROR, GX_MSGARG_STRING, KindName(c.kind),
                          GX_MSGARG_STRING, as, GX_MSGARG_END);
  return false;
}

// From a date and time column the time part is dropped. A null gives zeros with GX_OK, so ask
// WasNull to tell.
HRESULT GXODBC2ResultSet::GetDate(unsigned long ordinal, tagGXDate* out) {
  if (!out) return GXE_POINTER;
  GX_RS_COLUMN(ordinal);
  if (!DateTimeKind(column, GXDT_DATE, "Date")) return GXE_NOTAVAILABLE;
  TIMESTAMP_STRUCT ts{};
  unsigned long kind = 0;
  HRESULT hr = Timestamp(column, &ts, &kind);
  *out = tagGXDate{ts.year, ts.month, ts.day};
  return hr;
}

HRESULT GXODBC2ResultSet::GetTime(unsigned long ordinal, tagGXTime* out) {
  if (!out) return GXE_POINTER;
  GX_RS_COLUMN(ordinal);
  if (!DateTimeKind(column, GXDT_TIME, "Time")) return GXE_NOTAVAILABLE;
  TIMESTAMP_STRUCT ts{};
  unsigned long kind = 0;
  HRESULT hr = Timestamp(column, &ts, &kind);
  *out = tagGXTime{ts.hour, ts.minute, ts.second};
  return hr;
}

HRESULT GXODBC2ResultSet::GetTimestamp(unsigned long ordinal, tagGXTimestamp* out) {
  if (!out) return GXE_POINTER;
  GX_RS_COLUMN(ordinal);
  // Pure dates are accepted, with a time of 00:00:00; pure time columns are refused.
  if (!DateTimeKind(column, GXDT_DATE, "Timestamp")) return GXE_NOTAVAILABLE;
  TIMESTAMP_STRUCT ts{};
  unsigned long kind = 0;
  HRESULT hr = Timestamp(column, &ts, &kind);
  *out = tagGXTimestamp{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, static_cast<int32_t>(ts.fraction)};
  return hr;
}

// Copies a bound value into a new buffer that the caller receives. A null is GX_OK with no buffer,
// so the result pointer has to be tested.
HRESULT GXODBC2ResultSet::ValueBuffer(unsigned long column, IGXBuffer** out) {
  *out = nullptr;
  const Column& c = m_columns[column - 1];
  if (c.isLong) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_LONGCOLUMN, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(column), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  m_lastRead = static_cast<long>(column);
  if (IsNull(c)) return GX_OK;
  // Bytes take their real length, held to what the page can store; other types take the whole
  // element, whose text ends at its terminator.
  const size_t length = c.cType == SQL_C_BINARY ? std::min<size_t>(static_cast<size_t>(Length(c)), c.bufferSize)
                                                : c.bufferSize;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(length + 1)) != GX_OK) return GXE_OUTOFMEMORY;
  if (HRESULT hr = GetValue(column, buffer->GetAddress(), static_cast<unsigned long>(length + 1)); hr != GX_OK)
    return hr;
  *out = buffer.detach();
  return GX_OK;
}

// Short binary columns come whole from the page, while a long one gives just its next piece, so
// further calls are needed for the rest. Other types log a warning and return GX_OK without a
// buffer.
HRESULT GXODBC2ResultSet::Bytes(unsigned long column, IGXBuffer** out) {
  *out = nullptr;
  const Column& c = m_columns[column - 1];
  if (c.sqlType == SQL_BINARY || c.sqlType == SQL_VARBINARY) return ValueBuffer(column, out);
  if (c.sqlType == SQL_LONGVARBINARY) return Piece(column, GX_ODBC2_LONG_PIECE, out);
  m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOBYTES, GX_ODBC2_WARNING, GX_MSGARG_NUMBER,
                          static_cast<long>(column), GX_MSGARG_END);
  return GX_OK;
}

HRESULT GXODBC2ResultSet::GetBytes(unsigned long ordinal, IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GX_RS_COLUMN(ordinal);
  return Bytes(column, out);
}

// Reads the next part of a long column. The driver keeps the position inside the column, so
// repeated calls go forward until GXE_JDBC_NOMOREDATA. m_longOffset holds the running total that
// is compared with the maximum field size.
HRESULT GXODBC2ResultSet::Piece(unsigned long column, unsigned long size, IGXBuffer** out) {
  *out = nullptr;
  if (m_maxFieldSize && m_longOffset >= m_maxFieldSize) return GXE_JDBC_NOMOREDATA;
  if (!Handle()) return GXE_NOTAVAILABLE;
  if (size == 0) return GXE_CF_POINTER;
  if (!m_onFetchedRow) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_LONGNOTFETCHED, GX_ODBC2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(column), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  const Column& c = m_columns[column - 1];
  const bool text = c.cType != SQL_C_BINARY;
  m_lastRead = static_cast<long>(column);
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // SQLGetData ends text with a zero inside the size it is given, so text needs one byte more to
  // deliver `size` characters.
  if (!buffer || buffer->Alloc(size + (text ? 1 : 0)) != GX_OK) return GXE_OUTOFMEMORY;
  buffer->GetAddress()[0] = 0;
  SQLLEN length = 0;
  const SQLRETURN rc = Odbc()->SQLGetData(Handle(), static_cast<SQLUSMALLINT>(column), text ? SQL_C_CHAR : SQL_C_BINARY,
                                          buffer->GetAddress(), static_cast<SQLLEN>(buffer->GetSize()), &length);
  m_lastPiece = 0;
  m_longNull = false;
  if (rc == SQL_NO_DATA) return GXE_JDBC_NOMOREDATA;
  if (!GXOdbcOk(rc)) return Failed("ResultSet GetValuePieceByOrd", m_conn->Handle());
  // A null succeeds without a buffer; m_longNull keeps the answer for WasNull.
  if (length == SQL_NULL_DATA) {
    m_longNull = true;
    return GX_OK;
  }
  // The driver reports what was left before this call, or SQL_NO_TOTAL when it cannot tell. With
  // 10000 bytes and a size of 4096, the lengths are 10000, 5904 and 1808, which give pieces of
  // 4096, 4096 and 1808.
  unsigned long piece = length == SQL_NO_TOTAL || length > static_cast<SQLLEN>(size) ? size
                                                                                      : static_cast<unsigned long>(length);
  // Cuts the piece that would pass the field size limit: with a limit of 5000 and 4096 bytes read,
  // the next piece keeps 904 bytes, and the call after that reports the end.
  if (m_maxFieldSize && m_longOffset + piece > m_maxFieldSize) piece = m_maxFieldSize - m_longOffset;
  m_longOffset += piece;
  m_lastPiece = piece;
  // The buffer handed out holds the piece's bytes and nothing else: the
  // terminator SQLGetData wrote after text stays behind, so that pieces
  // joined give exactly the column's bytes.
  GXPtr<IGXBuffer> exact = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!exact || exact->Alloc(piece) != GX_OK) return GXE_OUTOFMEMORY;
  if (piece) std::memcpy(exact->GetAddress(), buffer->GetAddress(), piece);
  *out = exact.detach();
  return GX_OK;
}

// The public way to Piece. The field size limit is tested before the arguments, so once it is
// reached the answer is the end of the data whatever is passed.
HRESULT GXODBC2ResultSet::GetNextBuffer(unsigned long ordinal, unsigned long size, IGXBuffer** out) {
  if (m_maxFieldSize && m_longOffset >= m_maxFieldSize) return GXE_JDBC_NOMOREDATA;
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (!Handle()) return GXE_NOTAVAILABLE;
  const unsigned long column = Mapped(ordinal);
  if (column == 0) return GXE_CF_POINTER;
  return Piece(column, size, out);
}

HRESULT GXODBC2ResultSet::GetAsciiStream(unsigned long ordinal, IGXDBStream** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GX_RS_COLUMN(ordinal);
  // For a column that is not text the result is GX_OK with a null stream, so the caller must test
  // the pointer.
  if (m_columns[column - 1].kind == GXDT_TEXT)
    *out = new (std::nothrow) GXJDBCStream(this, GX_JDBC_STREAM_ASCII, ordinal);
  return GX_OK;
}

HRESULT GXODBC2ResultSet::GetBinaryStream(unsigned long ordinal, IGXDBStream** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GX_RS_COLUMN(ordinal);
  const unsigned long kind = m_columns[column - 1].kind;
  // Text can be read as bytes too; other kinds leave the stream null with GX_OK.
  if (kind == GXDT_TEXT || kind == GXDT_BINARY)
    *out = new (std::nothrow) GXJDBCStream(this, GX_JDBC_STREAM_BINARY, ordinal);
  return GX_OK;
}

// --- Columns, cursor, metadata ------------------------------------------------------

HRESULT GXODBC2ResultSet::GetColumnCount(unsigned long* out) {
  if (!out) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NULLARGUMENT, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                            "GXODBC2ResultSet::GetColumnCount", GX_MSGARG_END);
    return GXE_CF_POINTER;
  }
  *out = static_cast<unsigned long>(m_columns.size());
  return GX_OK;
}

// Looks up a name in three steps, without regard to case: the whole name, then the second part of
// a qualified name, then the alias table. The order matters, since a column whose full name
// matches wins over an alias.
HRESULT GXODBC2ResultSet::FindColumn(const char* name, unsigned long* column) {
  if (!name || !column) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NULLARGUMENT, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                            "GXODBC2ResultSet::FindColumn", GX_MSGARG_END);
    return GXE_CF_POINTER;
  }
  const std::string whole = Upper(name);
  if (auto it = m_byName.find(whole); it != m_byName.end()) {
    *column = it->second;
    return GX_OK;
  }
  // Either part can be as long as the whole name, so both buffers have its length and a
  // terminator.
  std::string first(whole.size() + 1, '\0'), second(whole.size() + 1, '\0');
  if (GXParseSchemaName(whole.c_str(), first.data(), static_cast<unsigned long>(first.size()), second.data(),
                        static_cast<unsigned long>(second.size())) != GX_OK)
    return GXE_NOTAVAILABLE;
  if (second[0]) {
    if (auto it = m_byName.find(second.c_str()); it != m_byName.end()) {
      *column = it->second;
      return GX_OK;
    }
  }
  // The alias is looked up by the upper-case name, so the keys of m_aliases must be upper case;
  // the column names they lead to may have any case.
  if (auto alias = m_aliases.find(whole); alias != m_aliases.end())
    if (auto it = m_byName.find(Upper(alias->second.c_str())); it != m_byName.end()) {
      *column = it->second;
      return GX_OK;
    }
  return GXE_JDBC_NOOWNER;
}

HRESULT GXODBC2ResultSet::GetCursorName(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  buffer[0] = 0;
  if (!Handle()) return GXE_NOTAVAILABLE;
  SQLSMALLINT length = 0;
  // The length parameter is a 16-bit signed number, so a larger buffer is declared as 32767 bytes
  // instead of wrapping to a negative size.
  if (!GXOdbcOk(Odbc()->SQLGetCursorName(Handle(), reinterpret_cast<SQLCHAR*>(buffer),
                                         static_cast<SQLSMALLINT>(std::min<unsigned long>(size, 32767)), &length)))
    return Failed("GetCursorName: SQLGetCursorname");
  return GX_OK;
}

HRESULT GXODBC2ResultSet::GetMetaData(IGXDBResultSetMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The metadata object works on the same statement handle, so none can be made after Close has
  // let the handle go.
  if (!m_handle) return GXE_NOTAVAILABLE;
  auto* metadata = new (std::nothrow) GXODBC2ResultSetMetaData(m_module.get(), m_handle, m_driver);
  if (!metadata) return GXE_OUTOFMEMORY;
  *out = metadata;
  return GX_OK;
}

SQLUSMALLINT GXODBC2ResultSet::Status() const {
  // Single-row fetches fill no status array, so their rows count as plain successes and the three
  // row tests below answer 0.
  if (!m_blockFetch || m_rowStatus.empty()) return SQL_ROW_SUCCESS;
  return m_rowStatus[RowInBlock()];
}

// Reports what the last block fetch said about the current row; it does not ask the data source
// again.
HRESULT GXODBC2ResultSet::RowUpdated(char* out) {
  if (!out) return GXE_POINTER;
  *out = Status() == SQL_ROW_UPDATED;
  return GX_OK;
}

HRESULT GXODBC2ResultSet::RowInserted(char* out) {
  if (!out) return GXE_POINTER;
  *out = Status() == SQL_ROW_ADDED;
  return GX_OK;
}

HRESULT GXODBC2ResultSet::RowDeleted(char* out) {
  if (!out) return GXE_POINTER;
  *out = Status() == SQL_ROW_DELETED;
  return GX_OK;
}

#define GX_RS_FIELD(name, field)            \
  HRESULT GXODBC2ResultSet::name(int* out) { \
    if (!out) return GXE_POINTER;           \
    *out = field;                           \
    return GX_OK;                           \
  }
// GetFetchSize gives the rows a block really holds, which may be 1 although the statement asked
// for more.
GX_RS_FIELD(GetFetchDirection, m_direction)
GX_RS_FIELD(GetFetchSize, static_cast<int>(m_rowsPerBlock))
GX_RS_FIELD(GetType, m_type)
GX_RS_FIELD(GetConcurrency, m_concurrency)
#undef GX_RS_FIELD
